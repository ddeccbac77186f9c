#!/usr/bin/env bash
# The Explorer verbs as the system's own "reg query" shows them: written by
# shell_verbs_tool, read back key by key, then removed.
#   reg_query_verbs.sh <wine> <shell_verbs_tool.exe>
# reg.exe writes in the ANSI code page (936 under the tests' locale).
set -uo pipefail
wine=$1 tool=$2
program='C:\Program Files\Zelk 搜索\zelksearch.exe'
failures=0

# The default value of a key under HKEY_CLASSES_ROOT; fails when the key is missing.
default_value() {
  local out
  out=$("$wine" reg query "HKCR\\$1" /ve 2>/dev/null) || return 1
  printf '%s\n' "$out" | iconv -f GB18030 -t UTF-8 | tr -d '\r' | sed -n 's/^ *([^)]*) *REG_SZ *//p'
}

expect_value() {  # <key> <expected default value>
  local got
  if ! got=$(default_value "$1"); then
    echo "FAIL: key $1 is missing"; failures=$((failures + 1)); return
  fi
  if [ "$got" != "$2" ]; then
    echo "FAIL: $1: expected [$2], reg query shows [$got]"; failures=$((failures + 1))
  else
    echo "ok: $1 = $got"
  fi
}

expect_missing() {
  if "$wine" reg query "HKCR\\$1" >/dev/null 2>&1; then
    echo "FAIL: $1 still exists"; failures=$((failures + 1))
  else
    echo "ok: $1 is gone"
  fi
}

"$wine" "$tool" add "$program" || { echo "FAIL: adding the verbs failed"; exit 1; }
command="\"$program\" \"%1\""
expect_value 'Directory\shell\ZelkSearch' 'Zarvo文件搜索(&T)'
expect_value 'Directory\shell\ZelkSearch\command' "$command"
expect_value 'Drive\shell\ZelkSearch' 'Zarvo文件搜索(&T)'
expect_value 'Drive\shell\ZelkSearch\command' "$command"
expect_value '*\shell\OpenFilePath' '打开所在文件夹(&O)'
expect_value '*\shell\OpenFilePath\Command' 'explorer.exe /e, /select, "%1"'

"$wine" "$tool" remove || { echo "FAIL: removing the verbs failed"; failures=$((failures + 1)); }
for key in 'Directory\shell\ZelkSearch' 'Drive\shell\ZelkSearch' '*\shell\OpenFilePath'; do
  expect_missing "$key"
done
[ "$failures" -eq 0 ]
