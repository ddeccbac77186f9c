#!/usr/bin/env python3
"""Times zelkfind --documents beside ugrep, side by side in one run.

On generated documents (gen_documents.py, made once under bench/out/documents):
200 PDFs, and a mixed folder of Office, OpenDocument and archive files
(docx, xlsx, pptx, odt, zip, tar.gz, 7z), every tenth holding the phrase.

- first search, empty text cache: `zelkfind --documents -c PHRASE` beside
  `ugrep -r -l --filter='pdf:pdftotext % -'` on the PDFs and `ugrep -z -r -l`
  on the mixed folder (ugrep reads no 7z, and finds no phrase split by
  formatting); goal: ours / ugrep <= 1.0;
- second search over the same documents, cache warm; goal: second / first <= 0.2;
- hostile documents searched together, cache empty: a zip of one member of
  2 GiB of zeros, that zip inside another, and a corrupt PDF; goal: <= 10 s
  and <= 512 MiB for the search and its extractors together;
- the two bombs again, each in a folder of its own, so that two threads read
  them at once (the search then holds the text of both: 64 MiB each at most);
- peak memory of the search process itself, extractors excluded (its VmHWM),
  over every search above; goal: <= 128 MiB.

Each round gives every command a new, empty cache folder (XDG_CACHE_HOME),
runs our first search, our second and the peer's in turn; after one warm-up
of the page cache, RUNS rounds; the medians are printed. Memory is sampled
from /proc every few milliseconds in separate runs (so the sampling does not
slow the timed ones): the search's VmHWM, each extractor's VmHWM, and the
largest sum of the resident memory of the search and its extractors at one
moment. zelkfind runs on its default threads (one per processor), ugrep too.
The machine's load average is printed at the start and the end.
"""
import argparse
import threading
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
PHRASE = "ZelkNeedle"
DEBIAN_PYTHON = "/usr/bin/python3"
# command or file -> Debian package
NEEDED = {"ugrep": "ugrep", "pdftotext": "poppler-utils", "bsdtar": "libarchive-tools"}
NEEDED_FILES = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc": "fonts-wqy-microhei",
                "/usr/lib/python3/dist-packages/reportlab": "python3-reportlab"}


def ensure_tools():
    missing = {package for tool, package in NEEDED.items() if shutil.which(tool) is None}
    missing |= {package for path, package in NEEDED_FILES.items() if not os.path.exists(path)}
    if not missing:
        return
    if os.geteuid() == 0 and shutil.which("apt-get"):
        print(f"installing {' '.join(sorted(missing))}", file=sys.stderr)
        subprocess.run(["apt-get", "update", "-qq"], check=False)
        subprocess.run(["apt-get", "install", "-y", "-qq", "--no-install-recommends", *sorted(missing)], check=False)
    for tool, package in NEEDED.items():
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing (Debian package {package})")
    for path, package in NEEDED_FILES.items():
        if not os.path.exists(path):
            sys.exit(f"{path} is missing (Debian package {package})")


def find_zelkfind(given):
    if given:
        return given
    for build in ("build", "build-release"):
        path = os.path.join(REPO, build, "src", "cli", "zelkfind")
        if os.access(path, os.X_OK):
            return path
    sys.exit("zelkfind not found: build it (cmake --build build --target zelkfind zelkextract) or pass --zelkfind")


def load():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


def with_cache(cache):
    return dict(os.environ, XDG_CACHE_HOME=cache)


def timed(argv, env=None):
    """Wall time and the paths printed (lines of stdout)."""
    start = time.perf_counter()
    proc = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    return time.perf_counter() - start, proc.stdout.count(b"\n")


# ---------------------------------------------------------------- memory from /proc

def proc_status(pid):
    """VmRSS and VmHWM of pid in KiB (None when it is gone)."""
    try:
        with open(f"/proc/{pid}/status") as status:
            fields = dict(line.split(":", 1) for line in status if ":" in line)
        return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])
    except (OSError, KeyError, ValueError):
        return None


def children(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as listed:
                found += [int(child) for child in listed.read().split()]
    except OSError:
        pass
    return found


def sampled(argv, env, interval=0.004):
    """Runs argv, sampling its memory: (wall s, paths, search VmHWM KiB,
    largest extractor VmHWM KiB, extractors seen, largest sum of resident
    memory of the search and its extractors at one moment KiB)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    search_hwm, extractor_hwm, together = 0, {}, 0
    # stdout is read by a thread so that a full pipe never stalls the search
    out = []
    reader = threading.Thread(target=lambda: out.append(proc.stdout.read()))
    reader.start()
    while proc.poll() is None:
        own = proc_status(proc.pid)
        if own:
            search_hwm = max(search_hwm, own[1])
            total = own[0]
            for child in children(proc.pid):
                seen = proc_status(child)
                if seen:
                    extractor_hwm[child] = max(extractor_hwm.get(child, 0), seen[1])
                    total += seen[0]
            together = max(together, total)
        time.sleep(interval)
    reader.join()
    elapsed = time.perf_counter() - start
    return (elapsed, out[0].count(b"\n") if out else 0, search_hwm, max(extractor_hwm.values(), default=0),
            len(extractor_hwm), together)


# ---------------------------------------------------------------- the comparisons

def compare(title, folder, ours, peer, runs, expected):
    """Rounds of: our first search (new cache), our second (same cache), the peer."""
    print(f"\n{title}: {folder} ({len(os.listdir(folder))} files, {expected} hold '{PHRASE}'), load {load()}")
    with tempfile.TemporaryDirectory(prefix="zelk-bench-cache-") as warm:
        timed(ours, with_cache(warm))  # the page cache, not the text cache
    first, second, theirs = [], [], []
    found = {}
    for _ in range(runs):
        with tempfile.TemporaryDirectory(prefix="zelk-bench-cache-") as cache:
            elapsed, found["ours"] = timed(ours, with_cache(cache))
            first.append(elapsed)
            elapsed, found["ours, cache warm"] = timed(ours, with_cache(cache))
            second.append(elapsed)
        elapsed, found["peer"] = timed(peer)
        theirs.append(elapsed)
    rows = [("zelkfind --documents, first (empty cache)", first, found["ours"]),
            ("zelkfind --documents, second (cache warm)", second, found["ours, cache warm"]),
            (" ".join(peer[:-2]), theirs, found["peer"])]
    print(f"  {'command':<58} {'median s':>9} {'min s':>7} {'found':>6}")
    for label, times, count in rows:
        print(f"  {label:<58} {statistics.median(times):>9.3f} {min(times):>7.3f} {count:>6}")
    ratio = statistics.median(first) / statistics.median(theirs)
    cached = statistics.median(second) / statistics.median(first)
    print(f"  first / ugrep:  {ratio:.3f}   (goal <= 1.0{'' if ratio <= 1.0 else ': MISSED'})")
    print(f"  second / first: {cached:.3f}   (goal <= 0.2{'' if cached <= 0.2 else ': MISSED'})")


def memory_of_search(label, ours):
    with tempfile.TemporaryDirectory(prefix="zelk-bench-cache-") as cache:
        elapsed, paths, search, extractor, count, together = sampled(ours, with_cache(cache))
    print(f"  {label:<44} {elapsed:>7.2f} s  search {search / 1024:6.1f} MiB  largest extractor "
          f"{extractor / 1024:6.1f} MiB ({count} seen)  together {together / 1024:6.1f} MiB")
    return elapsed, search, together


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zelkfind", help="path of zelkfind (default: the build folders; zelkextract beside it or "
                                       "in the build tree)")
    ap.add_argument("--out", default=os.path.join(REPO, "bench", "out", "documents"),
                    help="where the generated documents lie (made when missing)")
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()

    zelkfind = find_zelkfind(args.zelkfind)
    ensure_tools()
    subprocess.run([DEBIAN_PYTHON, os.path.join(HERE, "gen_documents.py"), args.out], check=True)
    pdfs, mixed, hostile, apart = (os.path.join(args.out, name) for name in ("pdfs", "mixed", "hostile", "apart"))
    sevens = sum(name.endswith(".7z") for name in os.listdir(mixed))

    def ours(folder):
        return [zelkfind, "--documents", "-c", PHRASE, "-p", folder, "*"]

    print(f"zelkfind: {zelkfind}; {os.cpu_count()} processors; load {load()}; {args.runs} rounds after one warm-up")
    compare("PDFs", pdfs, ours(pdfs), ["ugrep", "-r", "-l", "--filter=pdf:pdftotext % -", PHRASE, pdfs],
            args.runs, 20)
    compare("Office, OpenDocument and archives", mixed, ours(mixed), ["ugrep", "-z", "-r", "-l", PHRASE, mixed],
            max(args.runs, 5), 18 + (1 if sevens else 0))
    print("  (ugrep -z finds no phrase split across runs of formatting, and reads no 7z)")

    print(f"\nhostile documents together: {', '.join(sorted(os.listdir(hostile)))}, empty cache, load {load()}")
    walls = []
    for _ in range(args.runs):
        with tempfile.TemporaryDirectory(prefix="zelk-bench-cache-") as cache:
            walls.append(timed(ours(hostile), with_cache(cache))[0])
    wall = statistics.median(walls)
    print(f"  wall time, median of {args.runs}: {wall:.2f} s   (goal <= 10 s{'' if wall <= 10 else ': MISSED'})")

    print(f"\nmemory, sampled from /proc (one run each, empty cache), load {load()}")
    _, hostile_search, hostile_together = memory_of_search("hostile documents", ours(hostile))
    print(f"  hostile: search and extractors together {hostile_together / 1024:.1f} MiB   "
          f"(goal <= 512 MiB{'' if hostile_together <= 512 * 1024 else ': MISSED'})")
    _, apart_search, apart_together = memory_of_search("the two bombs read at once", ours(apart))
    print(f"  two bombs at once: search and extractors together {apart_together / 1024:.1f} MiB   "
          f"(goal <= 512 MiB{'' if apart_together <= 512 * 1024 else ': MISSED'})")
    searches = [hostile_search, apart_search]
    for label, folder in (("PDFs", pdfs), ("Office, OpenDocument and archives", mixed)):
        searches.append(memory_of_search(label, ours(folder))[1])
    peak = max(searches)
    print(f"  peak of the search process itself (VmHWM): {peak / 1024:.1f} MiB   "
          f"(goal <= 128 MiB{'' if peak <= 128 * 1024 else ': MISSED'})")
    print(f"\nload at the end: {load()}")


if __name__ == "__main__":
    main()
