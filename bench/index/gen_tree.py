#!/usr/bin/env python3
"""Generates a reproducible folder tree of empty files for the index benchmark.

ENTRIES entries in all (default 300 000), about one in twelve a folder, 2 to
9 levels deep, as a home folder holds them: project and photo folders, source
files, documents with Chinese names, numbered series, hidden folders. The same
SEED gives the same tree; an existing tree with a matching stamp file is left
as it is.
"""
import argparse
import os
import random
import sys

ASCII_WORDS = ("report notes data image backup draft invoice readme config main module test build index "
               "cache log summary table chart letter photo music video archive src lib include docs "
               "final old new temp project client server utils helpers assets").split()
CHINESE_WORDS = "文件 搜索 报告 数据 照片 音乐 项目 会议 记录 合同 发票 备份 草稿 总结 计划 资料 学习 工作".split()
EXTENSIONS = [".txt", ".md", ".c", ".h", ".cpp", ".py", ".json", ".png", ".jpg", ".pdf", ".docx", ".xlsx",
              ".log", ".o", ".mp3", ".zip"]


def name(rng, folder):
    parts = []
    for _ in range(rng.choice((1, 1, 2, 2, 3))):
        parts.append(rng.choice(CHINESE_WORDS) if rng.random() < 0.2 else rng.choice(ASCII_WORDS))
    text = rng.choice(("_", "-", " ", "")).join(parts)
    if rng.random() < 0.3:
        text = text.capitalize() if rng.random() < 0.5 else text.upper()
    if rng.random() < 0.35:
        text += f"_{rng.randrange(10 ** rng.randint(1, 4))}"
    if folder:
        return ("." if rng.random() < 0.03 else "") + text
    return text + rng.choice(EXTENSIONS)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("root")
    ap.add_argument("--entries", type=int, default=300_000)
    ap.add_argument("--seed", type=int, default=20261215)
    args = ap.parse_args()

    stamp = os.path.join(args.root, ".zelk-index-tree")
    wanted = f"{args.entries} {args.seed}\n"
    if os.path.exists(stamp) and open(stamp).read() == wanted:
        print(f"{args.root}: tree already generated", file=sys.stderr)
        return
    if os.path.exists(args.root) and os.listdir(args.root):
        sys.exit(f"{args.root} exists and holds something else; remove it first")
    os.makedirs(args.root, exist_ok=True)

    rng = random.Random(args.seed)
    folders = [(args.root, 0)]  # (path, depth)
    made = 0
    while made < args.entries:
        # Entries go mostly into recent folders, the rest anywhere.
        if rng.random() < 0.7:
            parent, depth = folders[-1 - min(len(folders) - 1, int(rng.expovariate(0.3)))]
        else:
            parent, depth = rng.choice(folders)
        if depth < 1 or (depth < 9 and rng.random() < 0.085):
            path = os.path.join(parent, name(rng, True))
            if os.path.exists(path):
                continue
            os.mkdir(path)
            folders.append((path, depth + 1))
        else:
            path = os.path.join(parent, name(rng, False))
            if os.path.exists(path):
                continue
            open(path, "wb").close()
        made += 1
    with open(stamp, "w") as f:
        f.write(wanted)
    print(f"{args.root}: {made} entries, {len(folders) - 1} folders", file=sys.stderr)


if __name__ == "__main__":
    main()
