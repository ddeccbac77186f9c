#!/usr/bin/env python3
"""Generates a reproducible tree of files for the walk and content benchmarks.

About FILES files (default 200 000) in nested folders, 4 to 5 levels deep:
text files in the locale's encoding, some with a UTF-8 byte-order mark, some
in UTF-16 (little- and big-endian, with a byte-order mark), binary files, and
a few hidden files and folders. The phrase NEEDLE is planted in about one text
file in two hundred, in the file's own encoding. The same SEED gives the same
tree; an existing tree with a matching stamp file is left as it is.
"""
import argparse
import os
import random
import sys

WORDS = ("alpha beta gamma delta report notes summary budget invoice draft "
         "kernel module driver buffer window search folder result matrix vector "
         "the and of to in is for on with as by at from this that be it are "
         "数据 报告 文件 搜索 结果 zhongwen wenjian").split()
NAME_STEMS = ("report notes data image backup draft invoice readme config main "
              "module test build index cache log summary table chart letter").split()
TEXT_EXTS = [".txt", ".md", ".c", ".h", ".log", ".json", ".xml", ".csv"]
BIN_EXTS = [".bin", ".dat", ".png", ".o"]


def make_corpus(rng, size):
    out, n = [], 0
    while n < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14)))
        out.append(line)
        n += len(line.encode()) + 1
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("root")
    ap.add_argument("--files", type=int, default=200_000)
    ap.add_argument("--seed", type=int, default=20240601)
    ap.add_argument("--needle", default="ZelkNeedle")
    args = ap.parse_args()

    stamp = os.path.join(args.root, ".zelk-bench-tree")
    wanted = f"{args.files} {args.seed} {args.needle}\n"
    if os.path.exists(stamp) and open(stamp).read() == wanted:
        print(f"{args.root}: tree already generated", file=sys.stderr)
        return
    if os.path.exists(args.root) and os.listdir(args.root):
        sys.exit(f"{args.root} exists and holds something else; remove it first")

    rng = random.Random(args.seed)
    corpus = make_corpus(rng, 1 << 20)
    noise = rng.randbytes(1 << 20)

    # Folder skeleton: 12 top folders, 3-6 children each, again 3-6, some deeper.
    folders = []
    for a in range(12):
        top = f"{rng.choice(NAME_STEMS)}_{a:02d}"
        for b in range(rng.randint(3, 6)):
            mid = os.path.join(top, f"{rng.choice(NAME_STEMS)}{b}")
            for c in range(rng.randint(3, 6)):
                leaf = os.path.join(mid, f"sub{c}")
                folders.append(leaf)
                if rng.random() < 0.3:
                    folders.append(os.path.join(leaf, "deeper"))
    for i in range(6):
        folders.append(os.path.join(rng.choice(folders), f".hidden{i}"))
    for f in folders:
        os.makedirs(os.path.join(args.root, f), exist_ok=True)

    needle_count = 0
    total_bytes = 0
    for i in range(args.files):
        folder = folders[i % len(folders)]
        stem = rng.choice(NAME_STEMS)
        hidden = "." if rng.random() < 0.01 else ""
        if rng.random() < 0.15:
            ext = rng.choice(BIN_EXTS)
            size = int(rng.uniform(1, 12) * 1024)
            start = rng.randrange(0, len(noise) - size)
            data = noise[start:start + size]
        else:
            ext = rng.choice(TEXT_EXTS)
            size = int(100 * (80 ** rng.random()))  # 100 B to 8 KB, log-uniform
            start = rng.randrange(0, len(corpus) - size)
            text = corpus[start:start + size]
            if rng.random() < 0.005:
                pos = rng.randrange(0, len(text) + 1)
                text = text[:pos] + " " + args.needle + " " + text[pos:]
                needle_count += 1
            kind = rng.random()
            if kind < 0.03:
                data = b"\xef\xbb\xbf" + text.encode()
            elif kind < 0.05:
                data = b"\xff\xfe" + text.encode("utf-16-le")
            elif kind < 0.06:
                data = b"\xfe\xff" + text.encode("utf-16-be")
            else:
                data = text.encode()
        name = f"{hidden}{stem}_{i:06d}{ext}"
        with open(os.path.join(args.root, folder, name), "wb") as fh:
            fh.write(data)
        total_bytes += len(data)

    with open(stamp, "w") as fh:
        fh.write(wanted)
    print(f"{args.root}: {args.files} files in {len(folders)} folders, "
          f"{total_bytes / 1e6:.0f} MB, needle in {needle_count} files", file=sys.stderr)


if __name__ == "__main__":
    main()
