#!/usr/bin/env bash
# Content search: our matcher beside ripgrep (one thread) and grep on the same
# large file, held in the page cache. Prints each tool's best time of several
# runs (each a whole process: start, search, exit) and our time divided by
# theirs (below 1 means we are faster), for each file size in turn.
#   bench/content/run.sh [BUILD_DIR] [MIB...]
# Sizes: the MIB arguments, else $SIZES, else "400 740 2048". The files are
# made in bench/out (a size is skipped when the disk lacks room for it) and
# removed when their cases are done, unless KEEP_FILES=1.
# Cases: an ASCII phrase (the byte-by-byte fast path) found at the end of the
# file, with and without case and whole word; phrases that are not there (a
# Chinese one, one with letters beyond ASCII that fold character by
# character); and a repeating 8 002-byte phrase "abab...ba" over 10 MiB of
# "abab..." that a matcher without a linear-time fallback needs seconds for.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
shift || true
read -r -a sizes <<<"${*:-${SIZES:-400 740 2048}}"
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
repeat_file=$out/content-abab-10MiB.txt
[ -f "$repeat_file" ] || "$bench" repeat "$repeat_file" 10 ab

seconds() {  # wall time of one run of a command
  local s e
  s=$(date +%s.%N); "$@" >/dev/null || true; e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "%.4f", e - s }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

# compare LABEL FILE PHRASE [FLAGS...]: FLAGS are -i and -w, the same for all.
compare() {
  local label=$1 target=$2 phrase=$3
  shift 3
  local flags=("$@")
  local answer
  answer=$("$bench" search "$target" "$phrase" "${flags[@]}" 1 | awk '{ print $2 }') || true
  cat "$target" >/dev/null  # into the page cache
  # Rounds alternate the tools, so that a busy moment of the machine hits all.
  local ours="" rg_t="" grep_t=""
  for _ in $(seq "$runs"); do
    ours=$(min "$ours" "$(seconds "$bench" search "$target" "$phrase" "${flags[@]}" 1)")
    rg_t=$(min "$rg_t" "$(seconds rg -j1 -F -l -a "${flags[@]}" -- "$phrase" "$target")")
    grep_t=$(min "$grep_t" "$(seconds grep -F -l -a "${flags[@]}" -- "$phrase" "$target")")
  done
  awk -v m="$label" -v a="$answer" -v z="$ours" -v r="$rg_t" -v g="$grep_t" \
    'BEGIN { printf "%-22s %-10s %10.4f %10.4f %10.4f %10.2f %10.2f\n", m, a, z, r, g, z / r, z / g }'
}

needle="Needle In A Haystack"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
for mib in "${sizes[@]}"; do
  file=$out/content-${mib}MiB.txt
  if [ ! -f "$file" ]; then
    free_mib=$(df -Pm "$out" | awk 'NR == 2 { print $4 }')
    if [ "$free_mib" -lt $((mib + 1024)) ]; then
      printf '\n%s MiB: skipped, only %s MiB free in %s\n' "$mib" "$free_mib" "$out"
      continue
    fi
    "$bench" make "$file.part" "$mib" && mv "$file.part" "$file"  # never half a file
  fi
  printf '\nfile: %s (%s MiB); best of %d runs\n' "$file" "$mib" "$runs"
  printf '%-22s %-10s %10s %10s %10s %10s %10s\n' case answer zelk rg grep zelk/rg zelk/grep
  compare "ascii" "$file" "$needle"
  compare "ascii -i" "$file" "$needle" -i
  compare "ascii -i -w" "$file" "$needle" -i -w
  compare "chinese -i (absent)" "$file" "搜索测试窗口结果" -i
  compare "accented -i (absent)" "$file" "Été à Haystack" -i
  [ "${KEEP_FILES:-0}" = 1 ] || rm -f "$file"
done

runs=${REPEAT_RUNS:-3}
long=$(printf 'ab%.0s' $(seq 4000))ba
printf '\nfile: %s (10 MiB of "abab..."); phrase "abab...ba" of %d bytes; best of %d runs\n' \
  "$repeat_file" "${#long}" "$runs"
compare "repeating -i (absent)" "$repeat_file" "$long" -i
