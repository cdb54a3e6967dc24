#!/usr/bin/env bash
# Runs the demo: a private desktop, and the demo script against it. The desktop is stopped at
# the end, whatever happens. Argument: the build output folder.
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -x "$bin/pmdesk" ] && [ -f "$here/demo.rex" ] && [ -f "$bin/libkirvext.so" ]; then
  export LD_LIBRARY_PATH="$bin${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  export PATH="$bin:$PATH"
  exec "$bin/pmdesk" --name "demo$$" --exec regina "$here/demo.rex" "$here/.."
fi
echo "The demo script is not built yet; what exists so far is exercised by ./run test."
