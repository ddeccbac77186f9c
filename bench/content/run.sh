#!/usr/bin/env bash
# Content search: our matcher beside ripgrep (one thread) and grep on the same
# large file, held in the page cache. Prints each tool's best time of several
# runs (each a whole process: start, search, exit) and our time divided by
# theirs (below 1 means we are faster).
#   bench/content/run.sh [BUILD_DIR] [MIB]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
mib=${2:-300}
runs=${RUNS:-7}
export LC_ALL=${LC_ALL:-C.UTF-8}

if [ ! -x "$build/bench/content/zelk_content_bench" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELK_ENGINE_ONLY=ON -DZELK_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target zelk_content_bench -j2 >/dev/null
fi
bench=$build/bench/content/zelk_content_bench
for tool in rg grep; do command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }; done

out=$root/bench/out
mkdir -p "$out"
file=$out/content-${mib}MiB.txt
[ -f "$file" ] || "$bench" make "$file" "$mib"
cat "$file" >/dev/null  # into the page cache

seconds() {  # wall time of one run of a command
  local s e
  s=$(date +%s.%N); "$@" >/dev/null || true; e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f", e - s }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

phrase="Needle In A Haystack"
printf 'file: %s (%s MiB), phrase "%s", best of %d runs\n\n' "$file" "$mib" "$phrase" "$runs"
printf '%-16s %10s %10s %10s %12s %12s\n' case zelk rg grep zelk/rg zelk/grep
for mode in sensitive ignore; do
  flag=(); [ "$mode" = ignore ] && flag=(-i)
  "$bench" search "$file" "$phrase" "${flag[@]}" 1 | grep -q ' found' || { echo "zelk did not find the phrase"; exit 1; }
  # Rounds alternate the tools, so that a busy moment of the machine hits all.
  ours=""; rg_t=""; grep_t=""
  for _ in $(seq "$runs"); do
    ours=$(min "$ours" "$(seconds "$bench" search "$file" "$phrase" "${flag[@]}" 1)")
    rg_t=$(min "$rg_t" "$(seconds rg -j1 -F -l -a "${flag[@]}" -- "$phrase" "$file")")
    grep_t=$(min "$grep_t" "$(seconds grep -F -l -a "${flag[@]}" -- "$phrase" "$file")")
  done
  awk -v m="$mode" -v z="$ours" -v r="$rg_t" -v g="$grep_t" \
    'BEGIN { printf "%-16s %10.4f %10.4f %10.4f %12.2f %12.2f\n", m, z, r, g, z / r, z / g }'
done
