#!/usr/bin/env bash
# zelkfind.exe end to end under wine, on a tree made on wine's drive C:
#   zelkfind_win_e2e.sh <wine> <zelkfind.exe>
# A GBK (code page 936) file is found by a Chinese phrase typed in a batch file
# in the console's code page; hidden and read-only attributes set with attrib
# show in the details and steer the search; redirected output is UTF-8; a tree
# deeper than the walk's open folders is walked whole; Ctrl+C stops a running
# search.
set -uo pipefail
wine=$1 exe=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

drive_c="$WINEPREFIX/drive_c"
root="$drive_c/zelk-e2e-$$"
win_root="C:\\zelk-e2e-$$"
work="$drive_c/zelk-e2e-$$-run"  # the program, its batch file and its output, outside the tree
win_work="C:\\zelk-e2e-$$-run"
trap 'rm -rf "$root" "$work"' EXIT
mkdir -p "$root/报告" "$root/other" "$work"
cp "$exe" "$work/zelkfind.exe"
# 搜索引擎的测试 in GBK, in UTF-8 with a byte-order mark, and in UTF-16LE with one.
printf '\xCB\xD1\xCB\xF7\xD2\xFD\xC7\xE6\xB5\xC4\xB2\xE2\xCA\xD4\r\n' > "$root/报告/说明.txt"
printf '\xEF\xBB\xBF%s\n' '一个搜索引擎' > "$root/报告/utf8.txt"
printf '\xFF\xFE' > "$root/other/wide.txt"; printf '搜索引擎' | iconv -f UTF-8 -t UTF-16LE >> "$root/other/wide.txt"
printf 'nothing to see\n' > "$root/other/english.txt"
printf '搜索引擎\n' | iconv -f UTF-8 -t GBK > "$root/other/hidden.txt"
printf 'read only\n' > "$root/other/readonly.txt"
"$wine" attrib +h "$win_root\\other\\hidden.txt" >/dev/null 2>&1 || fail "attrib +h"
"$wine" attrib +r "$win_root\\other\\readonly.txt" >/dev/null 2>&1 || fail "attrib +r"

# Sorted lines of a file, "\r" dropped.
lines() { tr -d '\r' < "$1" | sort; }

expect_lines() {  # <what> <file> <expected lines...>
  local what=$1 file=$2; shift 2
  local expected; expected=$(printf '%s\n' "$@" | sort)
  if [ "$(lines "$file")" != "$expected" ]; then
    fail "$what"; echo "  expected:"; sed 's/^/    /' <<<"$expected"; echo "  got:"; lines "$file" | sed 's/^/    /'
  else
    echo "ok: $what"
  fi
}

# The phrase typed in the console code page (936): a batch file in GBK, run by
# cmd, which hands it to the program as wide text.
out="$work/out.txt"
printf '@%s\\zelkfind.exe -q -p %s -c %s > %s\\out.txt\r\n@echo rc=%%ERRORLEVEL%%\r\n' \
  "$win_work" "$win_root" "搜索引擎" "$win_work" | iconv -f UTF-8 -t GBK > "$work/search.bat"
rc=$("$wine" cmd /c "$win_work\\search.bat" 2>/dev/null | tr -d '\r')
[ "$rc" = "rc=0" ] || fail "the batch search ended with [$rc]"
expect_lines "a Chinese phrase from the console finds the GBK, UTF-8 and UTF-16 files" "$out" \
  "$win_root\\报告\\说明.txt" "$win_root\\报告\\utf8.txt" "$win_root\\other\\wide.txt" \
  "$win_root\\other\\hidden.txt"

# The hidden attribute steers the search; the output is UTF-8 on a pipe.
"$wine" "$exe" -q -p "$win_root" -c 搜索引擎 --hidden yes > "$out" 2>/dev/null
expect_lines "--hidden yes finds only the hidden file" "$out" "$win_root\\other\\hidden.txt"
"$wine" "$exe" -q -p "$win_root" -c 搜索引擎 --hidden no > "$out" 2>/dev/null
expect_lines "--hidden no leaves it out" "$out" \
  "$win_root\\报告\\说明.txt" "$win_root\\报告\\utf8.txt" "$win_root\\other\\wide.txt"

# The details show the attributes that attrib set.
"$wine" "$exe" -q -l -p "$win_root\\other" > "$out" 2>/dev/null
details() { tr -d '\r' < "$out" | awk -F'\t' -v name="$1" '$4 ~ name"$" { print $3 }'; }
case "$(details 'hidden.txt')" in -H*) echo "ok: hidden.txt shows H";; *) fail "hidden.txt details: $(details 'hidden.txt')";; esac
case "$(details 'readonly.txt')" in R*) echo "ok: readonly.txt shows R";; *) fail "readonly.txt details: $(details 'readonly.txt')";; esac
case "$(details 'english.txt')" in --*) echo "ok: english.txt shows neither";; *) fail "english.txt details: $(details 'english.txt')";; esac

# Names by pattern, with a folder given with "/" and no trailing delimiter.
"$wine" "$exe" -q -p "C:/zelk-e2e-$$/报告" '*.txt' > "$out" 2>/dev/null
expect_lines "a pattern in a folder given with /" "$out" "$win_root\\报告\\说明.txt" "$win_root\\报告\\utf8.txt"

# A tree deeper than the folders a walk holds at once, with paths far past the
# old length limit: every level is walked and the way back up is found, on one
# thread and on several.
deep="$root/deep" win_deep="$win_root\\deep"
mkdir -p "$deep"
deep_path=$deep win_deep_path=$win_deep
for level in $(seq -w 1 80); do
  deep_path+="/level-$level" win_deep_path+="\\level-$level"
  mkdir "$deep_path"
  [ "$level" = 40 ] && { printf 'middle\n' > "$deep_path/middle.txt"; win_middle="$win_deep_path\\middle.txt"; }
done
printf 'bottom\n' > "$deep_path/bottom.txt"
mkdir "$deep/level-01/sibling"; printf 'sibling\n' > "$deep/level-01/sibling/last.txt"
for threads in 1 2; do
  "$wine" "$exe" -q -j "$threads" -p "$win_deep" '*.txt' > "$out" 2>/dev/null
  expect_lines "a tree 80 folders deep, -j $threads" "$out" \
    "$win_middle" "$win_deep_path\\bottom.txt" "$win_deep\\level-01\\sibling\\last.txt"
done

# No match: exit status 1.
"$wine" "$exe" -q -p "$win_root" -c 'no such phrase anywhere' > "$out" 2>/dev/null
rc=$?
[ "$rc" -eq 1 ] && echo "ok: no match gives 1" || fail "no match gave exit status $rc"

# Ctrl+C (wine turns SIGINT into the console's Ctrl+C event) stops a search
# of a huge sparse file at once, with the status of an interrupt.
mkdir -p "$work/huge"
if truncate -s 64G "$work/huge/zeros.bin" 2>/dev/null; then
  "$wine" "$exe" -q -p "$win_work\\huge" -c needle > /dev/null 2>&1 &
  pid=$!
  sleep 2
  kill -INT "$pid"
  started=$SECONDS
  wait "$pid"
  rc=$?
  if [ "$rc" -eq 130 ] && [ $((SECONDS - started)) -le 10 ]; then
    echo "ok: Ctrl+C stops the search with 130"
  else
    fail "Ctrl+C: exit status $rc after $((SECONDS - started)) s"
  fi
else
  echo "note: no sparse files here; the Ctrl+C run is left out"
fi

[ "$failures" -eq 0 ]
