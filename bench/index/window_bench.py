#!/usr/bin/env python3
"""Times an indexed search in the window: from Return to the rows in the list.

Makes an index of ENTRIES entries (zelk_window_bench_index: a small real tree
plus generated names), starts the real zelksearch on it under a private X
server (tests/main_window/acceptance/zelkdriver.py), waits until the window's
index has settled (its refresh at start rewrote the file), then presses Return
in the name field RUNS times for "needle" and reads when the rows reached the
list (the test probe's "rowsAddedAt", on the same monotonic clock as this
script). The time includes starting xdotool for the key press. Prints each run,
the median and the ratio to the goal of 100 ms.

  window_bench.py [--program zelksearch] [--gen zelk_window_bench_index] [--entries N] [--runs N]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "tests", "main_window", "acceptance"))

import zelkdriver  # noqa: E402

GOAL_MS = 100.0
NEEDLES = 100


def find_program(given, relative):
    if given:
        return given
    for build in ("build", "build-release", "build-asan-qt"):
        path = os.path.join(REPO, build, relative)
        if os.access(path, os.X_OK):
            return path
    sys.exit("not found: %s (build it, or name it)" % relative)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--program", help="path of zelksearch (default: the build folders)")
    ap.add_argument("--gen", help="path of zelk_window_bench_index (default: the build folders)")
    ap.add_argument("--entries", type=int, default=1_000_000)
    ap.add_argument("--runs", type=int, default=10)
    args = ap.parse_args()
    program = find_program(args.program, "src/main_window/zelksearch")
    gen = find_program(args.gen, "bench/index/zelk_window_bench_index")

    work = tempfile.mkdtemp(prefix="zelk-window-bench-")
    try:
        tree = os.path.join(work, "tree")
        index = os.path.join(work, "names.zelkidx")
        subprocess.run([gen, tree, index, str(args.entries), str(NEEDLES)], check=True)
        made = os.stat(index).st_mtime_ns
        made_size = os.stat(index).st_size
        ini = "[Index]\nUseIndex=1\nOffered=1\nFolders=%s\nFile=%s\n" % (tree, index)
        with zelkdriver.Session(program, work, ini_text=ini) as w:
            # The window opens the index, watches its folders and refreshes it
            # once; measured after that, on a quiet machine.
            deadline = time.monotonic() + 120
            while os.stat(index).st_mtime_ns == made and time.monotonic() < deadline:
                time.sleep(0.2)
            time.sleep(1.0)
            # The refresh kept the generated entries (their folders did not change).
            if os.stat(index).st_size < made_size * 0.9:
                sys.exit("the window's refresh dropped the generated entries: %d bytes, was %d"
                         % (os.stat(index).st_size, made_size))
            w.replace_text("Edit_Paths", tree)
            w.replace_text("Edit_Mask", "needle")
            times = []
            for run in range(args.runs):
                w.focus_field("Edit_Mask")
                w.key("End")
                before = time.monotonic()
                w.key("Return")
                state = w.wait_for(lambda s: w.idle(s) and s["list"]["count"] == NEEDLES
                                   and s["list"]["rowsAddedAt"] > before, 30, "the rows")
                if "结果来自索引" not in state["status"][0]:
                    sys.exit("the search did not answer from the index: %s" % state["status"][0])
                ms = (state["list"]["rowsAddedAt"] - before) * 1000.0
                times.append(ms)
                print("run %2d: %7.1f ms" % (run + 1, ms))
        median = statistics.median(times)
        load = os.getloadavg()[0] if hasattr(os, "getloadavg") else float("nan")
        print("window, %d indexed entries, %d rows: median %.1f ms (min %.1f, max %.1f); goal %.0f ms; "
              "ratio %.2f; load %.2f" % (args.entries, NEEDLES, median, min(times), max(times), GOAL_MS,
                                         median / GOAL_MS, load))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
