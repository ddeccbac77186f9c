#!/usr/bin/env bash
# Builds and runs every test: the full build (warnings are errors), then the
# engine's tests and the settings, ads and results-list tests (Qt, no window)
# with AddressSanitizer + UndefinedBehaviorSanitizer in one build, then the
# engine's threaded tests with ThreadSanitizer, then the Windows build
# (MinGW-w64) with its tests under wine. Exits non-zero when anything fails.
# The builds carry no debug information (the full one) or line numbers only
# (the sanitizers', for their stack traces): full debug information costs a
# third of the compile time and most of the size of what is linked. They are
# unity builds (ZELK_UNITY_BUILD, cmake/ZelkHelpers.cmake), made with Ninja
# and linked with lld where these are installed. The full build's acceptance
# runs (mostly waiting for a real window) run beside the ASan build, which
# then runs at a lower priority.
set -uo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
status=0
summary=()
timings=()  # each phase's wall time, printed after the summary

# record_ctest <log> <rc> <description> <what of the timing> <start>: the
# summary line and the time of a ctest run.
record_ctest() {
  local log=$1 rc=$2 what=$3 timing=$4 start=$5
  local line; line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -n 1)
  summary+=("$what: ${line:-no summary (rc $rc)}")
  timings+=("$timing: $((SECONDS - start)) s")
  rm -f "$log"
  [ "$rc" -eq 0 ] || status=1
}

run_ctest() {  # <build dir> <description> [ctest args...]
  local dir=$1 what=$2; shift 2
  local log; log=$(mktemp) start=$SECONDS
  (cd "$dir" && ctest --output-on-failure -j"$jobs" "$@") 2>&1 | tee "$log"
  record_ctest "$log" "${PIPESTATUS[0]}" "$what" "tests $dir" "$start"
}

# A ctest run beside the next build: start_ctest starts it with its output in
# a file, finish_ctest waits for it and prints that output.
background_ctest=()
start_ctest() {  # <build dir> <description> [ctest args...]
  local dir=$1 what=$2; shift 2
  local log; log=$(mktemp)
  (cd "$dir" && ctest --output-on-failure -j"$jobs" "$@") >"$log" 2>&1 &
  background_ctest=("$!" "$log" "$what" "tests $dir ($*, beside the next build)" "$SECONDS")
}
finish_ctest() {
  [ ${#background_ctest[@]} -gt 0 ] || return 0
  local rc=0
  wait "${background_ctest[0]}" || rc=$?
  cat "${background_ctest[1]}"
  record_ctest "${background_ctest[1]}" "$rc" "${background_ctest[@]:2}"
  background_ctest=()
}

# Ninja where it is installed (it schedules the whole build at once and costs
# less than make per step); a build folder made with another generator is made
# anew.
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
  local cached; cached=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$dir/CMakeCache.txt" 2>/dev/null)
  if [ -n "$cached" ] && [ "$cached" != "${generator[1]:-Unix Makefiles}" ]; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S . -B "$dir" "${generator[@]}" "${common_args[@]}" "${args[@]}" >/dev/null &&
    $build_prefix cmake --build "$dir" -j"$jobs" "${targets[@]}" || rc=1
  timings+=("build $dir: $((SECONDS - start)) s")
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

# The full build's tests; its acceptance runs (label acceptance) go on beside
# the ASan build, which yields the processor to them.
if build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELK_WERROR=ON -DZELK_DEBUG_INFO=none; then
  run_ctest build "full build" -LE '^acceptance$'
  start_ctest build "full build, acceptance runs" -L '^acceptance$'
  build_prefix="nice -n 10"
else
  echo "BUILD FAILED: full build"; status=1
fi

if build build-asan -DCMAKE_BUILD_TYPE=Debug -DZELK_ENGINE_ONLY=OFF -DZELK_SANITIZE=address -DZELK_DEBUG_INFO=lines \
     -- "${asan_targets[@]}"; then
  build_prefix=""; finish_ctest
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_ctest build-asan "engine, settings, ads, results list, ASan+UBSan" -L "$asan_label_regex"
else
  build_prefix=""; finish_ctest
  echo "BUILD FAILED: ASan build"; status=1
fi

# Only the threaded tests run under ThreadSanitizer: only their programs are built.
if build build-tsan -DCMAKE_BUILD_TYPE=Debug -DZELK_ENGINE_ONLY=ON -DZELK_SANITIZE=thread -DZELK_DEBUG_INFO=lines \
     -- zelk_tests_thread; then
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest build-tsan "engine threads, TSan" -L thread
else
  echo "BUILD FAILED: TSan build"; status=1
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

run_windows_tests() {
  local dir=build-win
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    skip_windows "the MinGW-w64 compiler x86_64-w64-mingw32-g++-posix is missing"; return
  fi
  # At -O1 (the engine's sources compile in a quarter less time than at -O3),
  # with the toolchain's own linker, and no unity build: the Win32
  # sources of the platform layer do not share one translation unit (each
  # includes <windows.h>, whose FILE_ATTRIBUTE_* macros platform/FileAttributes.h
  # must not meet).
  if ! build "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
       "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" -DZELK_LINKER= \
       -DZELK_UNITY_BUILD=OFF; then
    echo "BUILD FAILED: Windows build"; status=1; return
  fi
  if ! command -v wine >/dev/null; then skip_windows "wine is not installed"; return; fi
  if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    skip_windows "the locale zh_CN.UTF-8 is missing (scripts/install-deps.sh makes it as root)"; return
  fi
  # The same prefix and locale as the tests' own environment (ZelkHelpers.cmake).
  export WINEPREFIX="$PWD/$dir/wineprefix" WINEDEBUG=-all
  local locale_env=(env LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8)
  mkdir -p "$WINEPREFIX"
  wineserver -p >/dev/null 2>&1 </dev/null
  # A new prefix is set up once here, before the tests run side by side.
  local boot_start=$SECONDS
  if ! "${locale_env[@]}" timeout 300 wineboot -i >/dev/null 2>&1 ||
     [ "$("${locale_env[@]}" timeout 60 wine cmd /c echo zelk-wine-ok 2>/dev/null | tr -d '\r')" != "zelk-wine-ok" ]; then
    wineserver -k >/dev/null 2>&1
    skip_windows "wine cannot run programs on this machine"; return
  fi
  timings+=("wine prefix: $((SECONDS - boot_start)) s")
  run_ctest "$dir" "Windows build under wine"
  wineserver -k >/dev/null 2>&1
  unset WINEPREFIX WINEDEBUG
}
run_windows_tests

echo
echo "==== Time per phase ===="
printf '%s\n' "${timings[@]}"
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
