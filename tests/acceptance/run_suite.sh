#!/usr/bin/env bash
# The acceptance suite: REXX scripts that use the package as a user would, each on its own
# private desktop with its own server(s) and communications directory, all run in parallel.
#
#   run_suite.sh BIN [SCRIPT...]      BIN: the build's bin folder; default: every *.rex here
#
# A script names what it needs in its header comment:
#   @servers NAME...   start the server `kirv` under each connection name before the script;
#                      PREFIX*N stands for the N names PREFIX1 ... PREFIXN
#   @desktop OPTIONS   further options of the script's desktop (pmdesk); TMP/ in them is the
#                      script's scratch folder
# A script that needs the server is reported as skipped while BIN has no `kirv`.  Each script
# gets its scratch folder, BIN and this folder as arguments, and exits non-zero on the first
# wrong answer, saying which check failed.  The closing line is "N passed, N failed, N skipped";
# the exit code is 1 when any script failed, 77 when every script was skipped, else 0.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../rexxlib/runner.sh"

# One script inside its desktop: start its servers, run it, stop the servers that are left.
if [ "${1:-}" = "--inside" ]; then
  bin=$2 script=$3 tmp=$4
  pids=()
  names=()
  for word in $(sed -n 's/^.*@servers *\(\([^*]\|\*[0-9]\)*\).*$/\1/p' "$script" | head -n 1); do
    if [[ $word =~ ^([A-Za-z]+)\*([0-9]+)$ ]]; then
      for ((k = 1; k <= BASH_REMATCH[2]; k++)); do names+=("${BASH_REMATCH[1]}$k"); done
    else
      names+=("$word")
    fi
  done
  for name in "${names[@]}"; do
    "$bin/kirv" "$name" > "$tmp/kirv-$name.log" 2>&1 &
    pids+=($!)
  done
  regina_env "$bin" "$here/../client/regina.supp"
  LD_PRELOAD=$REGINA_PRELOAD ASAN_OPTIONS=$REGINA_ASAN regina "$script" "$tmp" "$bin" "$here"
  rc=$?
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait
  exit $rc
fi

bin=$(cd "$1" && pwd); shift
scripts=("$@")
[ ${#scripts[@]} -eq 0 ] && scripts=("$here"/*.rex)

# Runs one script on a private desktop; exit code 77 means skipped.
run_one() {
  local script=$1 name tmp desk rc
  name=$(basename "$script" .rex)
  if grep -q '@servers' "$script" && [ ! -x "$bin/kirv" ]; then
    echo "skipped: the server kirv is not built"
    return 77
  fi
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/kirv-acc-$name.XXXXXX")
  desk="acc-$name-$$"
  private_comm "$tmp"
  export LD_LIBRARY_PATH="$bin${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" PATH="$bin:$PATH"
  # Daemon options from an "@desktop" header line; TMP/ there stands for the script's scratch folder.
  local opts
  opts=$(sed -n 's/^.*@desktop *\([^*]*\).*$/\1/p' "$script" | head -n 1)
  opts=${opts//TMP\//$tmp/}
  # shellcheck disable=SC2086
  timeout -k 5 170 "$bin/pmdesk" --name "$desk" $opts --exec "$here/run_suite.sh" --inside "$bin" \
    "$(cd "$(dirname "$script")" && pwd)/$(basename "$script")" "$tmp"
  rc=$?
  # Programs the script started on its desktop (applications, servers) end with it.
  local left
  left=$(grep -lzx "PMDESK=$desk" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3)
  [ -n "$left" ] && kill -9 $left 2>/dev/null
  [ $rc -eq 124 ] && echo "FAILED: the script did not end within its time"
  if [ $rc -ne 0 ]; then
    for f in "$tmp"/*.log; do [ -s "$f" ] && { echo "--- $(basename "$f")"; tail -n 20 "$f"; }; done
  fi
  rm -rf "$tmp"
  return $rc
}

out=$(mktemp -d "${TMPDIR:-/tmp}/kirv-acc-out.XXXXXX")
for s in "${scripts[@]}"; do
  n=$(basename "$s" .rex)
  ( run_one "$s" > "$out/$n.out" 2>&1; echo $? > "$out/$n.rc" ) &
done
wait

passed=0 failed=0 skipped=0
for s in "${scripts[@]}"; do
  n=$(basename "$s" .rex)
  rc=$(cat "$out/$n.rc")
  case $rc in
    0)  passed=$((passed + 1)); echo "PASS $n"; grep -v 'all checks passed' "$out/$n.out" | sed 's/^/    /' ;;
    77) skipped=$((skipped + 1)); echo "SKIP $n: $(tail -n 1 "$out/$n.out")" ;;
    *)  failed=$((failed + 1)); echo "FAIL $n (exit $rc)"; sed 's/^/    /' "$out/$n.out" ;;
  esac
done
rm -rf "$out"
echo "$passed passed, $failed failed, $skipped skipped"
[ $failed -ne 0 ] && exit 1
[ $passed -eq 0 ] && [ $skipped -ne 0 ] && exit 77     # nothing ran: never a pass
exit 0
