#!/usr/bin/env bash
# 16 small scripts (each: its desktop, its server, the fixture application, one selection) run
# with -j 1 and with -j 8; both runs must pass, and the wall times of both are reported (not
# checked: the machine decides them).
#   parallel_test.sh BIN
set -u
bin=$(cd "${1:?usage: parallel_test.sh BIN}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kirvrun-par.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
for i in $(seq -w 1 16); do
  cat > "$tmp/p$i.rex" <<REX
/* @servers KIRV */
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call 'check' 'p$i-1 open', 'kirvopen'(), 0
call 'check' 'p$i-2 start', START_PROGRAM(bin'/pmapp', '$here/fixture.tpl'), 0
call 'check' 'p$i-3 select', SELECT_WINDOW('Runner Fixture', 50), 0
call END_SESSION
exit 'summary'()
REX
done
status=0
for j in 1 8; do
  start=$(date +%s.%N)
  "$bin/kirvrun" -j $j --timeout 60 "$tmp" > "$tmp/out-$j.txt"
  rc=$?
  end=$(date +%s.%N)
  times[$j]=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
  if [ $rc -ne 0 ]; then
    echo "FAILED -j $j: exit code $rc"; cat "$tmp/out-$j.txt"; status=1
  fi
done
echo "16 scripts: -j 1 ${times[1]} s, -j 8 ${times[8]} s ($(nproc) cores)"
exit $status
