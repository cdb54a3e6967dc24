#!/usr/bin/env bash
# The command lines of the programs, one table: --help on standard output with exit code 0,
# the usage and its exit codes in it; --version with 0; an unknown option, a stray argument
# and a missing value refused with the usage on standard error and exit code 2.  Then the
# server's own cases: a connection name starting with '-' refused, and --help / --version
# outside a desktop and inside one.
#   cli_test.sh BIN
set -u
bin=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kirv-cli.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "not ok $*"; failures=$((failures + 1)); }

# expect NAME CODE STREAM PATTERN -- PROGRAM ARGS...: exit code CODE and PATTERN (grep -E) in
# STREAM (out or err).
expect() {
  local name=$1 code=$2 stream=$3 pattern=$4
  shift 5
  env -u PMDESK "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
  local rc=$?
  if [ "$rc" -ne "$code" ]; then
    fail "$name: exit code $rc, wanted $code ($(head -c 300 "$tmp/err"))"
  elif ! grep -Eq -- "$pattern" "$tmp/$stream"; then
    fail "$name: '$pattern' not in its standard $stream ($(head -c 300 "$tmp/$stream"))"
  else
    echo "ok $name"
  fi
}

#         program   a stray argument (empty: the program takes positional arguments)
table=(  "kirv      -"
         "pmdesk    stray"
         "pmshell   stray"
         "pmapp     -"
         "pmclip    -"
         "pmtree    stray"
         "kirvrun   -"
         "bmptopng  -"
         "pminput   -"
         "pmhookhost stray"
         "pmview    stray" )
for row in "${table[@]}"; do
  read -r p stray <<<"$row"
  [ -x "$bin/$p" ] || { echo "skip $p: not built"; continue; }
  expect "$p --help" 0 out "^usage: $p" -- "$bin/$p" --help
  expect "$p --help exit codes" 0 out "^Exit codes: 0" -- "$bin/$p" --help
  expect "$p --version" 0 out "^$p [0-9]+\.[0-9]+" -- "$bin/$p" --version
  expect "$p unknown option" 2 err "usage: $p" -- "$bin/$p" --no-such-option
  [ "$stray" != "-" ] && expect "$p stray argument" 2 err "usage: $p" -- "$bin/$p" "$stray"
done
expect "pmdesk missing value" 2 err "--name needs a value" -- "$bin/pmdesk" --name
expect "pmapp missing value" 2 err "--log needs a value" -- "$bin/pmapp" x.tpl --log
expect "kirvrun missing value" 2 err "--junit needs a value" -- "$bin/kirvrun" --junit
expect "bmptopng one file" 2 err "usage: bmptopng" -- "$bin/bmptopng" a.bmp

# The server: a name starting with '-' is refused (also after '--'), an option too.
expect "kirv name -x" 2 err "usage: kirv" -- "$bin/kirv" -x
expect "kirv name after --" 2 err "may not start with '-'" -- "$bin/kirv" -- -KIRV
expect "kirv empty name" 2 err "empty" -- "$bin/kirv" ""
expect "kirv outside a desktop" 1 err "not started inside a desktop" -- "$bin/kirv" KIRV
# Inside a desktop --help and --version answer at once (pmdesk passes on the exit code).
desk="cli-$$"
expect "kirv --help inside" 0 out "^usage: kirv" -- timeout -k 5 60 "$bin/pmdesk" --name "$desk" --no-shell --exec "$bin/kirv" --help
expect "kirv --version inside" 0 out "^kirv 3\.5" -- timeout -k 5 60 "$bin/pmdesk" --name "$desk" --no-shell --exec "$bin/kirv" --version

echo "$failures failed"
[ "$failures" -eq 0 ]
