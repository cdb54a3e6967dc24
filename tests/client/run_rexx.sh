#!/usr/bin/env bash
# Runs one REXX test script of the package against the stand-in server.
#   run_rexx.sh LIBDIR FAKESRV SCRIPT
# The script's line "fake: ARGS" (in a comment) gives the stand-in server's arguments.  Each run
# has its own runtime directory for the communications library, so runs never meet; the stand-in
# server is stopped when the script ends, whatever happens.  The script gets the run's scratch
# directory as its argument and exits non-zero on the first wrong answer.
set -u
libdir=$1 fake=$2 script=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kirvext-test.XXXXXX")
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../rexxlib/runner.sh"
private_comm "$tmp"

fakeargs=$(sed -n 's/^.*fake: *\([^*]*\).*$/\1/p' "$script" | head -n 1)
if [ -n "$fakeargs" ]; then
  # shellcheck disable=SC2086
  "$fake" --life 120 $fakeargs &
  pid=$!
fi

# The shared routines, and in a sanitizer build the sanitizer runtimes for the interpreter.
regina_env "$libdir" "$here/regina.supp"

export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
cd "$tmp"
LD_PRELOAD=$REGINA_PRELOAD ASAN_OPTIONS=$REGINA_ASAN regina "$(cd "$(dirname "$script")" && pwd)/$(basename "$script")" "$tmp"
