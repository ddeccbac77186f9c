#!/usr/bin/env python3
"""Reads a CSV file as a spreadsheet program would (UTF-8 with a byte-order
mark, RFC 4180) with Python's csv module and prints its rows as JSON. Bytes
that are not UTF-8 come out as the lone surrogates U+DC80..U+DCFF."""
import csv
import json
import sys

with open(sys.argv[1], encoding="utf-8-sig", errors="surrogateescape", newline="") as f:
    rows = list(csv.reader(f, strict=True))
json.dump(rows, sys.stdout, ensure_ascii=True)
