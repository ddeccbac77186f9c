#!/usr/bin/env python3
"""Times zelkfind beside fd, find, ripgrep and grep, side by side in one run.

Two trees: a generated one (gen_tree.py: about 200 000 files, text and
binary, some with byte-order marks) and a real one (/usr/share by default).
On each, a name-only search and a phrase search. Every command runs once to
warm the page cache, then RUNS times in turn with the others; the script
prints each command's median wall time, its peak memory, how many paths it
printed, and zelkfind's time divided by the peer's (below 1: zelkfind is
faster), comparing like with like: zelkfind on its default threads with each
peer, and zelkfind -j1 with the peers' one-thread rows.

zelkfind runs on its default threads (one per processor) and with -j1; rg and
fd likewise (default, -j1), searching hidden files and ignoring .gitignore
rules, as zelkfind does. rg -uuu searches binary files too, as zelkfind does.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PEER_PACKAGES = {"fdfind": "fd-find", "rg": "ripgrep", "grep": "grep", "find": "findutils", "time": "time"}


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


TIME = shutil.which("time") or ("/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None)


def run_measured(argv):
    """Wall time of one run, the lines it printed and its peak memory in KiB.

    The peak is GNU time's %M: the resource usage of a child forked from this
    script would count the script's own memory too."""
    with tempfile.NamedTemporaryFile("r") as peak_file:
        wrapped = [TIME, "-f", "%M", "-o", peak_file.name, *argv] if TIME else argv
        start = time.perf_counter()
        proc = subprocess.run(wrapped, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        text = peak_file.read().strip().splitlines()
        peak = int(text[-1]) if text and text[-1].isdigit() else 0
    return elapsed, proc.stdout.count(b"\n"), peak


def measure(commands, runs):
    """commands: list of (label, argv). Interleaves the runs of all commands."""
    usable = [(label, argv) for label, argv in commands if shutil.which(argv[0]) or os.access(argv[0], os.X_OK)]
    times = {label: [] for label, _ in usable}
    peaks = {label: 0 for label, _ in usable}
    counts = {}
    for label, argv in usable:  # warm-up
        _, counts[label], peaks[label] = run_measured(argv)
    for _ in range(runs):
        for label, argv in usable:
            elapsed, _, peak = run_measured(argv)
            times[label].append(elapsed)
            peaks[label] = max(peaks[label], peak)
    return [(label, statistics.median(times[label]), counts[label], peaks[label]) for label, _ in usable]


def report(title, rows, goals=()):
    """goals: (ours label, peer label) pairs whose ratio is printed below the table."""
    print(f"\n{title}")
    print(f"  {'command':<38} {'median s':>9} {'peak MiB':>9} {'paths':>8}")
    by_label = {label: median for label, median, _, _ in rows}
    for label, median, count, peak in rows:
        print(f"  {label:<38} {median:>9.3f} {peak / 1024:>9.1f} {count:>8}")
    for ours, peer in goals:
        if ours in by_label and peer in by_label and by_label[peer] > 0:
            print(f"  {ours} / {peer}: {by_label[ours] / by_label[peer]:.2f}")


def load():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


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

    print(f"zelkfind: {zelkfind}; {os.cpu_count()} processors; load {load()}; "
          f"{args.runs} runs each after one warm-up")

    def name_search(root, word):
        ours, ours1 = f"zelkfind {word}", f"zelkfind -j1 {word}"
        fd, fd1 = f"fdfind -u -i -F {word}", f"fdfind -j1 -u -i -F {word}"
        report(f"name-only search, {root}: names containing '{word}'", measure([
            (ours, [zelkfind, "-p", root, word]),
            (ours1, [zelkfind, "-j1", "-p", root, word]),
            (fd, ["fdfind", "-u", "-i", "-F", word, root]),
            (fd1, ["fdfind", "-j1", "-u", "-i", "-F", word, root]),
            (f"find -iname '*{word}*'", ["find", root, "-iname", f"*{word}*"]),
        ], args.runs), goals=[(ours, fd), (ours1, fd1)])

    def phrase_search(root, phrase):
        ours, ours1 = "zelkfind --exact '*' -c --case", "zelkfind -j1 --exact '*' -c --case"
        rg, rg1 = "rg -uuu -l -F", "rg -j1 -uuu -l -F"
        report(f"phrase search, {root}: every file holding '{phrase}'", measure([
            (ours, [zelkfind, "-p", root, "--exact", "*", "-c", phrase, "--case"]),
            (ours1, [zelkfind, "-j1", "-p", root, "--exact", "*", "-c", phrase, "--case"]),
            (rg, ["rg", "-uuu", "-l", "-F", phrase, root]),
            (rg1, ["rg", "-j1", "-uuu", "-l", "-F", phrase, root]),
            ("grep -rlF", ["grep", "-rlF", phrase, root]),
        ], args.runs), goals=[(ours, rg), (ours1, rg1)])

    name_search(tree, "report")
    phrase_search(tree, "ZelkNeedle")
    if os.path.isdir(args.real):
        name_search(args.real, "readme")
        phrase_search(args.real, "GNU General Public License")
    print(f"\nload at the end: {load()}")


if __name__ == "__main__":
    main()
