#!/usr/bin/env bash
# Runs the demo: starts a private desktop, the server kirv on it, and examples/demo.rex, which
# drives the application of examples/demo.tpl.  The desktop and everything started on it are
# stopped at the end, whatever happens.
#   examples/demo.sh BIN        BIN: the build's bin folder (./run demo passes build/bin), or
#                               the bin folder of an install (PREFIX/share/kirv/examples/demo.sh
#                               PREFIX/bin); the package is looked for in BIN and BIN/../lib
# It leaves BIN/../demo.png, a screenshot of the desktop with the application and its dialog,
# and demo.bmp beside it, the dialog's image as SAVE_IMAGE stores it (DEMO_SHOT names another
# place).
set -u
bin=$(cd "${1:?usage: demo.sh BIN}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

# Inside the desktop: the server in the background, then the script.
if [ "${2:-}" = "--inside" ]; then
  "$bin/kirv" KIRV &
  server=$!
  regina "$here/demo.rex" "$bin" "$here/demo.tpl" KIRV "$DEMO_TMP/app.log" "$DEMO_SHOT"
  rc=$?
  kill "$server" 2>/dev/null
  wait
  exit $rc
fi

for p in pmdesk kirv pmapp; do
  if [ ! -e "$bin/$p" ]; then
    echo "demo: $bin/$p is not built yet; the demo needs the desktop, the server and the package." >&2
    exit 1
  fi
done
lib=$bin
[ -e "$lib/libkirvext.so" ] || lib=$(cd "$bin/.." && pwd)/lib
if [ ! -e "$lib/libkirvext.so" ]; then
  echo "demo: libkirvext.so is in neither $bin nor $lib; the demo needs the package." >&2
  exit 1
fi
command -v regina >/dev/null || { echo "demo: regina (Debian package regina-rexx) is missing" >&2; exit 1; }

# A communications folder of its own, so that the demo never meets another server.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kirv-demo.XXXXXX")
desk="demo-$$"
cleanup() {
  local left
  left=$(grep -lzx "PMDESK=$desk" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3)
  [ -n "$left" ] && kill $left 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
export DACOMM_RUNTIME_DIR=$tmp/run DACOMM_NAMES=$tmp/names DEMO_TMP=$tmp
# The demo leaves a screenshot of the desktop with its application (and the dialog's image).
export DEMO_SHOT=${DEMO_SHOT:-$(cd "$bin/.." && pwd)/demo.png}
mkdir -m 700 "$DACOMM_RUNTIME_DIR"
(umask 077 && : > "$DACOMM_NAMES")
export LD_LIBRARY_PATH="$lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" PATH="$bin:$PATH"
timeout -k 5 120 "$bin/pmdesk" --name "$desk" --exec "$here/demo.sh" "$bin" --inside
