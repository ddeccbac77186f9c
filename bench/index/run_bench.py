#!/usr/bin/env python3
"""Times a whole query process of the name index beside plocate, side by side in one run.

On a generated tree (gen_tree.py: 300 000 entries with Chinese and ASCII names,
2 to 9 levels deep): the index of it (ours: zelk_index_query --build, a plain
one-thread walk, not zelkfind's refresh; plocate: updatedb -o DB -U TREE),
its bytes per entry, and whole query processes for name fragments of 3 bytes
or more, ours and plocate's, case-sensitive and in any case, each printing
the full paths of the entries whose name holds the fragment (plocate -b: the
base name only, as ours). plocate's database is built with
--require-visibility no, so it prints without checking each folder's access,
its fastest way. Every command runs once to warm the page cache, then RUNS
times in turn with the others; the script prints each one's median wall time,
its peak memory (GNU time's %M), how many paths it printed, and our time
divided by plocate's (below 1: ours is faster).

With --real, the same on a real tree of the machine (fragments that fit it).

Then a generated index of BIG entries (names only, no files, zelk_index_bench):
its build and save time, file size and memory, and whole query processes on it.
The machine's load average is printed at the start and the end.
"""
import argparse
import importlib.util
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PEER_PACKAGES = {"plocate": "plocate", "updatedb": "plocate", "time": "time"}

# The measuring helpers of the walk benchmark.
_spec = importlib.util.spec_from_file_location("walk_bench", os.path.join(REPO, "bench", "walk", "run_bench.py"))
walk_bench = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(walk_bench)
measure, report, load = walk_bench.measure, walk_bench.report, walk_bench.load


def ensure_peers():
    missing = [p for p in PEER_PACKAGES if shutil.which(p) is None]
    if not missing:
        return
    packages = sorted({PEER_PACKAGES[p] for p in missing})
    if os.geteuid() == 0 and shutil.which("apt-get"):
        print(f"installing {' '.join(packages)}", file=sys.stderr)
        subprocess.run(["apt-get", "update", "-qq"], check=False)
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", *packages], check=False)
    for p in missing:
        if shutil.which(p) is None:
            sys.exit(f"{p} is missing (Debian package {PEER_PACKAGES[p]})")


def find_program(given, name):
    if given:
        return given
    for build in ("build-release", "build"):
        path = os.path.join(REPO, build, "bench", "index", name)
        if os.access(path, os.X_OK):
            return path
    sys.exit(f"{name} not found: build it (cmake --build build --target {name}) or pass its path")


def timed(argv):
    start = time.perf_counter()
    proc = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if proc.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed: {proc.stderr.strip()}")
    return time.perf_counter() - start, proc.stdout


def compare(query, root, stem, runs, fragments):
    """Indexes root both ways, then times query processes for each fragment."""
    ours_db, peer_db = stem + ".zelkidx", stem + ".plocate.db"
    ours_build, printed = timed([query, "--build", root, ours_db])
    entries = int(printed.split()[0])
    peer_build, _ = timed(["updatedb", "-o", peer_db, "-U", root, "-l", "no"])
    ours_size, peer_size = os.path.getsize(ours_db), os.path.getsize(peer_db)
    print(f"\nindex of {root}: {entries} entries, load {load()}")
    print(f"  build   ours (one-thread walk) {ours_build:7.2f} s   updatedb {peer_build:7.2f} s   "
          f"ratio {ours_build / peer_build:.2f}")
    print(f"  file    ours {ours_size / entries:6.1f} bytes/entry   plocate {peer_size / entries:6.1f} bytes/entry"
          f"   ratio {ours_size / peer_size:.2f}")
    for fragment in fragments:
        for any_case in (False, True):
            i = ["-i"] if any_case else []
            ours, peer = f"ours {fragment}{' -i' if any_case else ''}", f"plocate -b {fragment}{' -i' if any_case else ''}"
            report(f"whole query process, names holding '{fragment}'" + (" in any case" if any_case else ""),
                   measure([(ours, [query, ours_db, fragment, *i]),
                            (peer, ["plocate", "-b", *i, "-d", peer_db, fragment])], runs),
                   goals=[(ours, peer)])


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--query", help="path of zelk_index_query (default: the build folders)")
    ap.add_argument("--bench", help="path of zelk_index_bench (default: the build folders)")
    ap.add_argument("--tree", default="/tmp/zelk-index-tree", help="where the generated tree lies (made when missing)")
    ap.add_argument("--entries", type=int, default=300_000)
    ap.add_argument("--out", default=os.path.join(REPO, "bench", "out", "index"), help="where the index files go")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--real", help="a real tree of the machine to index and query as well (e.g. /usr)")
    ap.add_argument("--big", type=int, default=10_000_000, help="entries of the names-only index (0: none)")
    args = ap.parse_args()

    query = find_program(args.query, "zelk_index_query")
    bench = find_program(args.bench, "zelk_index_bench")
    ensure_peers()
    os.makedirs(args.out, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(HERE, "gen_tree.py"), args.tree, "--entries", str(args.entries)],
                   check=True)
    print(f"zelk_index_query: {query}; {os.cpu_count()} processors; load {load()}; "
          f"{args.runs} runs each after one warm-up")

    compare(query, args.tree, os.path.join(args.out, "tree"), args.runs,
            ("report", "数据", "Final_", "xyz", "photo_1", "项目.md"))
    if args.real:
        compare(query, args.real, os.path.join(args.out, "real"), args.runs,
                ("readme", "config", "xyz", ".so.", "zh_CN", "中文"))

    if args.big > 0:
        big_db = os.path.join(args.out, "big.zelkidx")
        print(f"\nnames-only index of {args.big} entries (zelk_index_bench), load {load()}")
        _, printed = timed([bench, str(args.big), big_db])
        for line in printed.splitlines():
            if line.startswith(("entries", "generate", "save", "file", "peak memory so far", "open mapped")):
                print("  " + line)
        report(f"whole query process on the {args.big} entry index", measure([
            (f"ours {fragment}{' -i' if any_case else ''}", [query, big_db, fragment, *(["-i"] if any_case else [])])
            for fragment in ("final_log", "报告", "readme", "e") for any_case in (False, True)], args.runs))
        os.remove(big_db)
    print(f"\nload at the end: {load()}")


if __name__ == "__main__":
    main()
