#!/usr/bin/env bash
# Content search: our matcher beside ripgrep (one thread) and grep on the same
# large file, held in the page cache. Prints each tool's best time of several
# runs (each a whole process: start, search, exit) and our time divided by
# theirs (below 1 means we are faster), for each file size in turn.
#   bench/content/run.sh [BUILD_DIR] [MIB...]      (default sizes: 400 740 2048)
# The files are made in $TMPDIR (default /tmp) and removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(400 740 2048)
runs=${RUNS:-7}
export LC_ALL=${LC_ALL:-C.UTF-8}

if [ ! -x "$build/bench/content/zelk_content_bench" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELK_ENGINE_ONLY=ON -DZELK_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target zelk_content_bench -j2 >/dev/null
fi
bench=$build/bench/content/zelk_content_bench
for tool in rg grep; do command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }; done

tmp=${TMPDIR:-/tmp}
file=""
trap '[ -z "$file" ] || rm -f "$file"' EXIT

seconds() {  # wall time of one run of a command
  local s e
  s=$(date +%s.%N); "$@" >/dev/null || true; e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f", e - s }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

phrase="Needle In A Haystack"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg), best of $runs runs, phrase \"$phrase\""
printf '%-8s %-12s %10s %10s %10s %12s %12s\n' MiB case zelk rg grep zelk/rg zelk/grep
for mib in "${sizes[@]}"; do
  free_mib=$(df -Pm "$tmp" | awk 'NR == 2 { print $4 }')
  if [ "$free_mib" -lt $((mib + 512)) ]; then
    echo "$mib MiB: skipped, only $free_mib MiB free in $tmp"
    continue
  fi
  file=$(mktemp "$tmp/zelk-content-${mib}MiB-XXXXXX.txt")
  "$bench" make "$file" "$mib"
  cat "$file" >/dev/null  # into the page cache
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
    awk -v s="$mib" -v m="$mode" -v z="$ours" -v r="$rg_t" -v g="$grep_t" \
      'BEGIN { printf "%-8s %-12s %10.4f %10.4f %10.4f %12.2f %12.2f\n", s, m, z, r, g, z / r, z / g }'
  done
  rm -f "$file"
  file=""
done
