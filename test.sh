#!/usr/bin/env bash
# Builds and runs every test: the full build (warnings are errors), then the
# engine's tests and the settings, ads and results-list tests (Qt, no window)
# with AddressSanitizer + UndefinedBehaviorSanitizer in one build, then the
# Windows build (MinGW-w64) with its tests under wine, then the engine's
# threaded tests with ThreadSanitizer. Exits non-zero when anything fails.
# The builds carry no debug information (the full one) or line numbers only
# (the sanitizers', for their stack traces): full debug information costs a
# third of the compile time and most of the size of what is linked. They are
# unity builds (ZELK_UNITY_BUILD, cmake/ZelkHelpers.cmake), made with Ninja
# and linked with lld where these are installed. Each build's tests run in
# the background, one run after the other, beside the builds that follow,
# which then run at a lower priority; their output is printed at the end.
set -uo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
status=0
summary=()
timings=()  # each phase's wall time, printed after the summary

# record_ctest <log> <rc> <description> <what of the timing> <seconds>: the
# summary line and the time of a ctest run.
record_ctest() {
  local log=$1 rc=$2 what=$3 timing=$4 seconds=$5
  local line; line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -n 1)
  summary+=("$what: ${line:-no summary (rc $rc)}")
  timings+=("$timing: $seconds s")
  rm -f "$log"
  [ "$rc" -eq 0 ] || status=1
}

# Test runs go on beside the builds that follow, which then run at a lower
# priority: queue_ctest hands a run to one background worker, which runs the
# runs one after the other in the order queued, each with its output in a
# file; finish_queued_ctests waits for the last and prints each run's output
# and summary line. Most runs leave a processor idle part of the time
# (waiting for a window, a child process or a timer), which the builds fill.
queue_fifo="" queue_pid="" queued_what=() queued_log=() queued_timing=()
start_queue_worker() {
  queue_fifo=$(mktemp -u) && mkfifo "$queue_fifo" || exit 1
  (
    # Each line: <dir> tab <log> tab <args, space-separated>; "end" ends.
    while IFS=$'\t' read -r dir log args && [ "$dir" != end ]; do
      read -ra args <<<"$args"
      start=$SECONDS rc=0
      (cd "$dir" && ctest --output-on-failure -j"$jobs" "${args[@]}") >"$log" 2>&1 || rc=$?
      echo "$rc $((SECONDS - start)) $start" >"$log.result"
    done <"$queue_fifo"
  ) &
  queue_pid=$!
  exec 7>"$queue_fifo"
  build_prefix="nice -n 10"
}
queue_ctest() {  # <build dir> <description> [ctest args...]; the args hold no spaces
  local dir=$1 what=$2; shift 2
  [ -n "$queue_pid" ] || start_queue_worker
  local log; log=$(mktemp)
  queued_what+=("$what") queued_log+=("$log") queued_timing+=("tests $dir${*:+ ($*)}, queued")
  printf '%s\t%s\t%s\n' "$dir" "$log" "$*" >&7
}
finish_queued_ctests() {
  [ -n "$queue_pid" ] || return 0
  echo end >&7
  exec 7>&-
  wait "$queue_pid"
  rm -f "$queue_fifo"
  build_prefix="" queue_pid="" queue_fifo=""
  for i in "${!queued_log[@]}"; do
    local log=${queued_log[$i]} rc=1 seconds=0 started=""
    [ -f "$log.result" ] && read -r rc seconds started <"$log.result"
    cat "$log"
    rm -f "$log.result"
    record_ctest "$log" "$rc" "${queued_what[$i]}" "${queued_timing[$i]}${started:+, at $started s}" "$seconds"
  done
  queued_what=() queued_log=() queued_timing=()
}

# Ninja where it is installed (it schedules the whole build at once and costs
# less than make per step).
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# Unity builds, and lld where the compiler can use it (ZelkHelpers.cmake).
common_args=(-DZELK_UNITY_BUILD=ON)
command -v ld.lld >/dev/null && common_args+=(-DZELK_LINKER=lld)

build() {  # <build dir> [cmake args...] [-- targets...]
  local dir=$1; shift
  local args=() targets=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
  [ $# -gt 0 ] && shift && targets=(--target "$@")
  local start=$SECONDS rc=0
  # A build folder made with another generator or compiler is made anew.
  local compiler="" arg
  for arg in "${args[@]}"; do [[ $arg == -DCMAKE_CXX_COMPILER=* ]] && compiler=${arg#*=}; done
  local cached cached_compiler
  cached=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt" 2>/dev/null)
  cached_compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt" 2>/dev/null)
  if { [ -n "$cached" ] && [ "$cached" != "${generator[1]:-Unix Makefiles}" ]; } ||
     { [ -n "$compiler" ] && [ -n "$cached_compiler" ] && [ "$compiler" != "$cached_compiler" ]; }; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S . -B "$dir" "${generator[@]}" "${common_args[@]}" "${args[@]}" >/dev/null &&
    $build_prefix cmake --build "$dir" -j"$jobs" "${targets[@]}" || rc=1
  timings+=("build $dir, at $start s: $((SECONDS - start)) s")
  return $rc
}
build_prefix=""  # "nice" while tests run beside the build

# What runs under ASan: the engine's tests and the Qt tests but the window's
# (label gui without one of these), with the generated-input tests of the
# parsers (label fuzz). Their ctest labels select them, and the target
# zelk_tests_<label> builds the programs of a label (cmake/ZelkHelpers.cmake);
# zelkfind is what the command-line tests run.
asan_labels=(engine thread unit settings ads results fuzz)
asan_targets=(zelkfind "${asan_labels[@]/#/zelk_tests_}")
asan_label_regex="^($(IFS='|'; echo "${asan_labels[*]}"))\$"

# The sanitizers' builds use Clang where it is installed: it compiles
# instrumented code in about half the time GCC takes, and so the code meets a
# second compiler. The full and Windows builds use GCC.
sanitizer_compiler=()
if command -v clang >/dev/null && command -v clang++ >/dev/null; then
  sanitizer_compiler=("-DCMAKE_C_COMPILER=$(command -v clang)" "-DCMAKE_CXX_COMPILER=$(command -v clang++)")
fi

# The sanitizers' settings; each affects only the programs built with its
# sanitizer.
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"

# Each build's tests are queued as soon as it is done and run beside the
# builds after it.
if build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_WERROR=ON -DZELK_DEBUG_INFO=none; then
  queue_ctest build "full build" -LE '^acceptance$'
  queue_ctest build "full build, acceptance runs" -L '^acceptance$'
else
  echo "BUILD FAILED: full build"; status=1
fi

if build build-asan "${sanitizer_compiler[@]}" -DCMAKE_BUILD_TYPE=Debug -DZELK_ENGINE_ONLY=OFF -DZELK_SANITIZE=address \
     -DZELK_DEBUG_INFO=lines -- "${asan_targets[@]}"; then
  queue_ctest build-asan "engine, settings, ads, results list, ASan+UBSan" -L "$asan_label_regex"
else
  echo "BUILD FAILED: ASan build"; status=1
fi

# The Windows build: the engine, the Win32 settings pieces, zelkfind.exe and
# their tests, cross-compiled and run under wine in a prefix of the build
# folder, with one persistent wineserver for the whole run. A machine where
# wine cannot run skips this part, and says so loudly in the summary.
windows_note=""
skip_windows() {  # <reason>
  echo
  echo "!!!!!!!! WINDOWS TESTS SKIPPED: $1 !!!!!!!!"
  echo
  summary+=("Windows build under wine: SKIPPED ($1)")
  windows_note=" (Windows tests SKIPPED: $1)"
}

# wine's prefix is set up once, beside the Windows build, before the tests
# run side by side: wine_prefix_start starts it, wine_prefix_ready waits and
# says whether wine can run programs.
wine_pid=""
wine_prefix_start() {
  export WINEPREFIX="$PWD/build-win/wineprefix" WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  wineserver -p >/dev/null 2>&1 </dev/null
  local start=$SECONDS
  (
    "${wine_locale_env[@]}" timeout 300 wineboot -i >/dev/null 2>&1 || exit 1
    [ "$("${wine_locale_env[@]}" timeout 60 wine cmd /c echo zelk-wine-ok 2>/dev/null | tr -d '\r')" = "zelk-wine-ok" ] || exit 1
    echo "$((SECONDS - start))" >"$WINEPREFIX/.zelk-boot-seconds"
  ) &
  wine_pid=$!
}
wine_prefix_ready() {
  local rc=0
  wait "$wine_pid" || rc=$?
  [ "$rc" -eq 0 ] && timings+=("wine prefix (beside the Windows build): $(cat "$WINEPREFIX/.zelk-boot-seconds") s")
  return "$rc"
}
# The same locale as the tests' own environment (ZelkHelpers.cmake).
wine_locale_env=(env LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8)

run_windows_tests() {
  local dir=build-win
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    skip_windows "the MinGW-w64 compiler x86_64-w64-mingw32-g++-posix is missing"; return
  fi
  local wine_missing=""
  if ! command -v wine >/dev/null; then
    wine_missing="wine is not installed"
  elif ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    wine_missing="the locale zh_CN.UTF-8 is missing (scripts/install-deps.sh makes it as root)"
  else
    wine_prefix_start
  fi
  # At -O1 (the engine's sources compile in a quarter less time than at -O3),
  # with the toolchain's own linker; a unity build like the others, in which
  # the sources that include <windows.h> compile alone (ZelkHelpers.cmake).
  local built=1
  build "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
       "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" -DZELK_LINKER= || built=0
  local wine_ok=0
  if [ -z "$wine_missing" ]; then
    wine_prefix_ready && wine_ok=1
  fi
  if [ "$built" -eq 0 ]; then
    echo "BUILD FAILED: Windows build"; status=1
  elif [ -n "$wine_missing" ]; then
    skip_windows "$wine_missing"
  elif [ "$wine_ok" -eq 0 ]; then
    skip_windows "wine cannot run programs on this machine"
  else
    queue_ctest "$dir" "Windows build under wine"
  fi
}
run_windows_tests

# Only the threaded tests run under ThreadSanitizer: only their programs are
# built.
if build build-tsan "${sanitizer_compiler[@]}" -DCMAKE_BUILD_TYPE=Debug -DZELK_ENGINE_ONLY=ON -DZELK_SANITIZE=thread \
     -DZELK_DEBUG_INFO=lines -- zelk_tests_thread; then
  queue_ctest build-tsan "engine threads, TSan" -L thread
else
  echo "BUILD FAILED: TSan build"; status=1
fi

finish_queued_ctests
if [ -n "${WINEPREFIX:-}" ]; then
  wineserver -k >/dev/null 2>&1
  unset WINEPREFIX WINEDEBUG
fi

echo
echo "==== Time per phase ===="
printf '%s\n' "${timings[@]}"
echo "all: $SECONDS s"
echo "==== Summary ===="
printf '%s\n' "${summary[@]}"
total_pass=0; total_fail=0
for line in "${summary[@]}"; do
  if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    total_fail=$((total_fail + BASH_REMATCH[1]))
    total_pass=$((total_pass + BASH_REMATCH[2] - BASH_REMATCH[1]))
  fi
done
[ "$status" -eq 0 ] || [ "$total_fail" -gt 0 ] || total_fail=1  # a failed build counts
echo "tests: $total_pass passed, $total_fail failed$windows_note"
exit "$status"
