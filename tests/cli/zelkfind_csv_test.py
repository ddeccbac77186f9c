#!/usr/bin/env python3
"""zelkfind --format csv, read back with Python's csv module: names holding
commas, quotes, line breaks and Chinese letters, and a name that is not UTF-8.

Usage: zelkfind_csv_test.py PATH_TO_ZELKFIND"""
import csv
import io
import os
import re
import subprocess
import sys
import tempfile


def main():
    zelkfind = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        names = ["a,b.txt", 'say "hi".txt', "two\nlines.txt", "报告 最终版.txt", "plain.txt"]
        for i, name in enumerate(names):
            with open(os.path.join(root, name), "wb") as f:
                f.write(b"x" * (i + 1))
        raw_name = b"gbk-\xc4\xe3\xba\xc3.txt"
        with open(os.path.join(os.fsencode(root), raw_name), "wb") as f:
            f.write(b"12345678")
        os.mkdir(os.path.join(root, "sub,dir"))

        run = subprocess.run([zelkfind, "--format", "csv", "-p", root], capture_output=True, check=False)
        assert run.returncode == 0, run.stderr
        assert not run.stdout.startswith(b"\xef\xbb\xbf"), "no byte-order mark on standard output"
        text = run.stdout.decode("utf-8", errors="surrogateescape")
        rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
        assert rows[0] == ["path", "size", "modified", "attributes"], rows[0]
        by_path = {row[0]: row for row in rows[1:]}
        assert len(by_path) == len(rows) - 1 == len(names) + 2, rows

        for i, name in enumerate(names):
            row = by_path[os.path.join(root, name)]
            assert row[1] == str(i + 1), row
            assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d", row[2]), row
            assert re.fullmatch(r"[RHSDAVNTPLCE-]{12}", row[3]), row
            assert row[3][4] == "A" and row[3][3] == "-", row
        raw_path = os.fsdecode(os.path.join(os.fsencode(root), raw_name))
        assert by_path[raw_path][1] == "8", by_path.keys()
        folder = by_path[os.path.join(root, "sub,dir")]
        assert folder[3][3] == "D", folder
        # A folder has no size of its own: the field stays empty (the size
        # filters count it as 0), never the bytes of its directory file.
        assert folder[1] == "", folder

        # Rows end in CRLF, and a line break inside a name is quoted.
        assert run.stdout.count(b"\r\n") == len(rows), run.stdout
        assert b'"' + os.path.join(root, "two\nlines.txt").encode() + b'"' in run.stdout

        mixed = subprocess.run([zelkfind, "--format", "csv", "-0", "-p", root], capture_output=True, check=False)
        assert mixed.returncode == 2 and b"--format csv" in mixed.stderr, mixed
        wrong = subprocess.run([zelkfind, "--format", "json", "-p", root], capture_output=True, check=False)
        assert wrong.returncode == 2 and b"plain or csv" in wrong.stderr, wrong
    print("ok")


if __name__ == "__main__":
    main()
