#!/usr/bin/env python3
"""Times zelkfind beside fd, find, ripgrep and grep, side by side in one run.

Two trees: a generated one (gen_tree.py: about 200 000 files, text and
binary, some with byte-order marks) and a real one (/usr/share by default).
On each, a name-only search and a name + phrase search. Every command runs
once to warm the page cache, then RUNS times in turn with the others; the
script prints each command's median wall time, its ratio to zelkfind's
(above 1: zelkfind is faster) and how many paths it printed.

All peers run on one thread (fd -j1, rg -j1), searching hidden files and
ignoring .gitignore rules, as zelkfind does. zelkfind searches binary files
through to the end; rg -uu gives up on a file at its first NUL byte, so rg
-uuu (binary files searched too) is listed as well.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PEER_PACKAGES = {"fdfind": "fd-find", "rg": "ripgrep", "grep": "grep", "find": "findutils"}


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
            print(f"warning: {p} is missing (Debian package {PEER_PACKAGES[p]}); its rows are left out",
                  file=sys.stderr)


def find_zelkfind(given):
    if given:
        return given
    for build in ("build", "build-release", "build-walk"):
        path = os.path.join(REPO, build, "src", "cli", "zelkfind")
        if os.access(path, os.X_OK):
            return path
    sys.exit("zelkfind not found: build it (cmake --build build --target zelkfind) or pass --zelkfind")


def run_once(argv):
    """Wall time of one run and the number of lines it printed."""
    start = time.perf_counter()
    proc = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    return elapsed, proc.stdout.count(b"\n")


def measure(commands, runs):
    """commands: list of (label, argv). Interleaves the runs of all commands."""
    usable = [(label, argv) for label, argv in commands if shutil.which(argv[0]) or os.access(argv[0], os.X_OK)]
    times = {label: [] for label, _ in usable}
    counts = {}
    for label, argv in usable:  # warm-up
        _, counts[label] = run_once(argv)
    for _ in range(runs):
        for label, argv in usable:
            elapsed, _ = run_once(argv)
            times[label].append(elapsed)
    return [(label, statistics.median(times[label]), counts[label]) for label, _ in usable]


def report(title, rows):
    print(f"\n{title}")
    ours = rows[0][1]
    print(f"  {'command':<34} {'median s':>9} {'ratio':>7} {'paths':>8}")
    for label, median, count in rows:
        ratio = median / ours if ours > 0 else float("nan")
        print(f"  {label:<34} {median:>9.3f} {ratio:>7.2f} {count:>8}")


def sh(command):
    return ["sh", "-c", command]


def q(path):
    return "'" + path.replace("'", "'\\''") + "'"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zelkfind", help="path of the zelkfind program (default: the build folders)")
    ap.add_argument("--tree", default=os.path.join(REPO, "bench", "out", "walk-tree"),
                    help="where the generated tree lies (made when missing)")
    ap.add_argument("--files", type=int, default=200_000)
    ap.add_argument("--real", default="/usr/share", help="a real tree of the machine")
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()

    zelkfind = find_zelkfind(args.zelkfind)
    ensure_peers()
    subprocess.run([sys.executable, os.path.join(HERE, "gen_tree.py"), args.tree, "--files", str(args.files)],
                   check=True)
    tree = args.tree

    print(f"zelkfind: {zelkfind}; {args.runs} runs each after one warm-up; ratio = peer / zelkfind")

    report(f"name-only search, generated tree ({tree}): names containing 'report'", measure([
        ("zelkfind report", [zelkfind, "-p", tree, "report"]),
        ("fdfind -j1 -u -i -F report", ["fdfind", "-j1", "-u", "-i", "-F", "report", tree]),
        ("find -iname '*report*'", ["find", tree, "-iname", "*report*"]),
        ("rg -j1 --files -uu | grep -i", sh(f"rg -j1 --files -uu {q(tree)} | grep -iE '/[^/]*report[^/]*$'")),
    ], args.runs))

    report(f"name + phrase search, generated tree: '*.txt' holding 'ZelkNeedle'", measure([
        ("zelkfind --exact '*.txt' -c --case",
         [zelkfind, "-p", tree, "--exact", "*.txt", "-c", "ZelkNeedle", "--case"]),
        ("rg -j1 -l -F -uu --iglob '*.txt'", ["rg", "-j1", "-l", "-F", "-uu", "--iglob", "*.txt", "ZelkNeedle", tree]),
        ("grep -rlF --include='*.txt'", ["grep", "-rlF", "--include=*.txt", "ZelkNeedle", tree]),
        ("fdfind -j1 ... -X grep -lF", ["fdfind", "-j1", "-u", "-t", "f", "-g", "*.txt", tree,
                                       "-X", "grep", "-lF", "ZelkNeedle"]),
    ], args.runs))

    if os.path.isdir(args.real):
        real = args.real
        report(f"name-only search, {real}: names containing 'readme'", measure([
            ("zelkfind readme", [zelkfind, "-p", real, "readme"]),
            ("fdfind -j1 -u -i -F readme", ["fdfind", "-j1", "-u", "-i", "-F", "readme", real]),
            ("find -iname '*readme*'", ["find", real, "-iname", "*readme*"]),
        ], args.runs))

        phrase = "GNU General Public License"
        report(f"name + phrase search, {real}: every file holding '{phrase}'", measure([
            ("zelkfind --exact '*' -c --case", [zelkfind, "-p", real, "--exact", "*", "-c", phrase, "--case"]),
            ("rg -j1 -l -F -uuu (binary too)", ["rg", "-j1", "-l", "-F", "-uuu", phrase, real]),
            ("rg -j1 -l -F -uu", ["rg", "-j1", "-l", "-F", "-uu", phrase, real]),
            ("grep -rlF", ["grep", "-rlF", phrase, real]),
        ], args.runs))


if __name__ == "__main__":
    main()
