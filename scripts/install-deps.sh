#!/usr/bin/env bash
# Installs the Debian packages that are missing, and the locales the tests use.
#   scripts/install-deps.sh              what the program, the tests and the Windows build need
#   scripts/install-deps.sh --program    only what building and running the program need
# Extra package names may be given as further arguments.
set -euo pipefail

# Building and running zelksearch, zelkfind and the document extractor
# zelkextract (poppler for PDF, libarchive for zip containers and archives,
# pugixml for their XML, libseccomp for its sandbox, zstd for its text cache).
program_packages=(cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libicu-dev libpugixml-dev
                  libpoppler-cpp-dev libarchive-dev libseccomp-dev libzstd-dev fonts-wqy-microhei)
# The tests (GoogleTest, the acceptance runs under Xvfb with openbox, the CSV
# checks, the locales, PDF fixtures with Chinese text, zlib for the zip bombs
# of the archive tests), Ninja and lld for ./test.sh's builds, Clang for its
# sanitizer builds, and the benchmarks (ripgrep, the peer of bench/content).
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openbox x11-utils xdotool xclip python3 locales
               python3-reportlab ripgrep zlib1g-dev ninja-build lld clang)
# The Windows build and its tests under wine (./test.sh's Windows part): the
# MinGW-w64 compiler with the posix thread model and wine.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64)

with_tests=1
extra=()
for arg in "$@"; do
  case $arg in
    --program) with_tests=0 ;;
    *) extra+=("$arg") ;;
  esac
done

packages=("${program_packages[@]}")
[ "$with_tests" -eq 1 ] && packages+=("${test_packages[@]}" "${windows_packages[@]}")
packages+=("${extra[@]}")

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "$1; run as root or do it yourself." >&2
    exit 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  need_root "These Debian packages are missing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$with_tests" -eq 1 ] || exit 0
# make_locale NAME INPUT CHARMAP WHY: a locale the tests need.
make_locale() {
  locale -a 2>/dev/null | grep -qix "$1" && return 0
  if [ "$(id -u)" -ne 0 ]; then  # the tests that need it say that they skip
    echo "The locale $2.$3 is missing ($4); as root: localedef -i $2 -f $3 $2.$3" >&2
    return 0
  fi
  echo "Making the locale $2.$3"
  localedef -i "$2" -f "$3" "$2.$3"
}
# A single-byte locale, so that the tests of the locale's code page run.
make_locale 'en_US.iso88591' en_US ISO-8859-1 "the single-byte code-page tests"
# Simplified Chinese, which gives wine the ANSI code page 936.
make_locale 'zh_CN.utf8' zh_CN UTF-8 "the Windows tests under wine"
