#!/usr/bin/env bash
# Builds the program and starts it. Arguments go to the program: the first
# one is the folder to search.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target zelksearch
exec ./build/src/main_window/zelksearch "$@"
