#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# only those that are missing. Extra package names may be given as arguments.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev libicu-dev libpugixml-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-wqy-microhei
          xvfb xauth xdotool xclip python3)
# The Windows build and its tests under wine (./test.sh's Windows part): the
# MinGW-w64 compiler with the posix thread model, wine, and the
# simplified-Chinese locale that gives wine the ANSI code page 936.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 locales)
packages+=("${windows_packages[@]}")
packages+=("$@")

# Generates the zh_CN.UTF-8 locale when it is missing (needs root; without
# it only the Windows tests cannot run, and ./test.sh says so).
ensure_chinese_locale() {
  locale -a 2>/dev/null | grep -qix 'zh_CN.utf8' && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "The locale zh_CN.UTF-8 is missing; run as root: localedef -i zh_CN -f UTF-8 zh_CN.UTF-8" >&2
    return 0
  fi
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  ensure_chinese_locale
  exit
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "These Debian packages are missing; run as root or install them: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
ensure_chinese_locale
