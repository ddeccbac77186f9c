#!/usr/bin/env bash
# Installs the Debian packages that are missing, and the Latin-1 locale the
# code-page tests use.
#   scripts/install-deps.sh              what the program and the tests need
#   scripts/install-deps.sh --program    only what building and running the program need
# Extra package names may be given as further arguments.
set -euo pipefail

# Building and running zelksearch and zelkfind.
program_packages=(cmake g++ make pkg-config qt6-base-dev libicu-dev libpugixml-dev fonts-wqy-microhei)
# The tests (GoogleTest, the acceptance runs under Xvfb, the CSV checks, the
# Latin-1 locale) and the benchmarks.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool xclip python3 locales)

with_tests=1
extra=()
for arg in "$@"; do
  case $arg in
    --program) with_tests=0 ;;
    *) extra+=("$arg") ;;
  esac
done

packages=("${program_packages[@]}")
[ "$with_tests" -eq 1 ] && packages+=("${test_packages[@]}")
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

# A single-byte locale, so that the tests of the locale's code page run.
if [ "$with_tests" -eq 1 ] && ! locale -a 2>/dev/null | grep -qi '^en_US\.iso88591$'; then
  need_root "The locale en_US.ISO-8859-1 is missing"
  echo "Making the locale en_US.ISO-8859-1"
  localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1
fi
