#!/usr/bin/env bash
# Tests of kirvrun on the small scripts of suite/: one run of the whole folder in parallel
# (a pass, a failed case, a hang, an interpreter crash, a server that dies, a closing line, one
# that disagrees with the case lines, an exit code), whose report, JUnit XML (validated against
# junit.xsd) and evidence are checked case by case; then the shards, the exit codes, the skip
# when the server is missing, the trace and the screenshot hook.
#   runner_test.sh BIN        BIN: the build's bin folder (kirvrun, pmdesk, kirv, ...)
# Every run gets a mark in its environment, and nothing with the mark may be left running.
set -u
bin=$(cd "${1:?usage: runner_test.sh BIN}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kirvrun-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mark="KIRVRUN_TEST_MARK=$$"
failures=0

fail() { echo "FAILED $*"; failures=$((failures + 1)); }
expect() {   # expect LABEL GOT WANT
  [ "$2" == "$3" ] || fail "$1: got \"$2\", expected \"$3\""
}
has() {      # has LABEL TEXT PART
  [[ $2 == *"$3"* ]] || fail "$1: \"$3\" missing in: $2"
}
kirvrun() { env "$mark" "$bin/kirvrun" "$@"; }
leftovers() {   # leftovers LABEL: nothing of the runs may still be running
  local left
  left=$(grep -lzx "$mark" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3)
  if [ -n "$left" ]; then
    fail "$1: left running: $(ps -o pid=,args= -p $left | tr '\n' ';')"
    kill -9 $left 2>/dev/null
  fi
}
xpath() { xmllint --xpath "$2" "$1" 2>/dev/null; }

# runner-1: the fixture suite at once.
out=$(kirvrun -j 4 --timeout 6 --junit "$tmp/r.xml" --artifacts "$tmp/art" "$here/suite")
expect "runner-1.1 exit code" $? 1
leftovers "runner-1.2"
has "runner-1.3 progress" "$out" "PASS pass ("
has "runner-1.4 progress" "$out" "FAIL hang ("
has "runner-1.5 summary" "$out" "1 passed, 7 failed, 0 skipped in "
xmllint --noout --schema "$here/junit.xsd" "$tmp/r.xml" 2>"$tmp/xsd.log" ||
  fail "runner-1.6 the report does not validate: $(cat "$tmp/xsd.log")"
x=$tmp/r.xml
s="/testsuites/testsuite"
# In a sanitizer build the interpreter runs with the sanitizer runtimes, which report the
# crash and exit with 1.
crash="string($s[@name='crash']/testcase/error/@message) = 'the interpreter was killed by SIGSEGV'"
ldd "$bin/libkirvext.so" | grep -q libasan &&
  crash="starts-with($s[@name='crash']/testcase/error/@message, 'exit code 1, the sanitizer reported: AddressSanitizer: SEGV')"
while IFS='|' read -r label expr want; do
  [ -z "$label" ] && continue
  expect "runner-1.7 $label" "$(xpath "$x" "$expr")" "$want"
done <<TABLE
suites|count($s)|8
totals|concat(/testsuites/@tests, ' ', /testsuites/@failures, ' ', /testsuites/@errors)|21 5 2
pass cases|concat($s[@name='pass']/@tests, ' ', $s[@name='pass']/@failures)|3 0
pass names|string($s[@name='pass']/testcase[2]/@name)|pass-2 <a & "b">
pass output|contains($s[@name='pass']/system-out, 'odd bytes: <&> "q"')|true
fail cases|concat($s[@name='fail']/@tests, ' ', $s[@name='fail']/@failures)|4 1
fail which|string($s[@name='fail']/testcase[failure]/@name)|fail-4 title
fail message|string($s[@name='fail']/testcase/failure/@message)|got "0 Runner Fixture", expected "0 Some Other Title"
hang error|starts-with($s[@name='hang']/testcase[error]/error/@message, 'did not end within 6 s and was stopped')|true
hang cases|count($s[@name='hang']/testcase[not(error)])|3
crash error|$crash|true
crash output|concat(contains($s[@name='crash']/system-out, 'before the crash'), contains($s[@name='crash']/system-out, 'after the crash'))|truefalse
server dies|contains($s[@name='serverdies']/testcase/failure/@message, 'the server KIRV ended during the script: killed by SIGKILL')|true
closing|concat($s[@name='closing']/@tests, ' ', $s[@name='closing']/@failures)|4 1
exit code|string($s[@name='exitcode']/testcase/failure/@message)|exit code 3: FAILED exitcode-1 the thing went wrong
closing disagrees|string($s[@name='liar']/testcase[failure]/failure/@message)|the closing line says 2 passed, 0 failed; the script reported 1 ok, 0 not ok
TABLE
a=$tmp/art
[ -d "$a/pass" ] && fail "runner-1.8 evidence kept of a script that passed"
grep -q '"Runner Fixture" (' "$a/fail/windows.txt" 2>/dev/null ||
  fail "runner-1.9 the window tree of fail lacks the application's window"
grep -q '"Runner Fixture" (' "$a/hang/windows.txt" 2>/dev/null ||
  fail "runner-1.10 the window tree at the time-out lacks the application's window"
grep -q 'not ok fail-4 title' "$a/fail/output.txt" 2>/dev/null || fail "runner-1.11 output of fail not kept"
[ -e "$a/fail/app.log" ] || fail "runner-1.12 the application's event log of fail not kept"
[ -e "$a/serverdies/kirv-KIRV.log" ] || fail "runner-1.13 the server's log not kept"
grep -q 'before the crash' "$a/crash/output.txt" 2>/dev/null || fail "runner-1.14 output of crash not kept"

# runner-2: shards cover every script exactly once, and take turns.
mkdir "$tmp/many"
for i in $(seq -w 1 16); do printf "say 'ok one'\n" > "$tmp/many/s$i.rex"; done
all=$(kirvrun --list "$tmp/many")
expect "runner-2.1 scripts listed" "$(echo "$all" | wc -l)" 16
union=""
for k in 1 2 3; do union+=$(kirvrun --list --shard $k/3 "$tmp/many")$'\n'; done
expect "runner-2.2 the shards together" "$(echo -n "$union" | sort)" "$(echo "$all" | sort)"
expect "runner-2.3 shard 2/3" "$(kirvrun --list --shard 2/3 "$tmp/many" | xargs -n1 basename | tr '\n' ' ')" \
  "s02.rex s05.rex s08.rex s11.rex s14.rex "
for bad in 0/3 4/3 3 a/b 1/0; do
  kirvrun --list --shard $bad "$tmp/many" >/dev/null 2>&1
  expect "runner-2.4 --shard $bad" $? 2
done
kirvrun --shard 4/5 -j 4 --junit "$tmp/shard.xml" "$tmp/many" >/dev/null
expect "runner-2.5 shard run" $? 0
expect "runner-2.6 its suites" "$(xpath "$tmp/shard.xml" "concat(count(//testsuite), ' ', //testsuite[1]/@name, ' ', //testsuite[3]/@name)")" "3 s04 s14"
leftovers "runner-2.7"

# runner-3: exit codes.
kirvrun "$here/suite/pass.rex" >/dev/null
expect "runner-3.1 all passed" $? 0
kirvrun "$tmp/none.rex" >/dev/null 2>&1
expect "runner-3.2 no such script" $? 2
kirvrun --frobnicate "$here/suite" >/dev/null 2>&1
expect "runner-3.3 unknown option" $? 2
kirvrun --help | grep -q '^Exit codes:'
expect "runner-3.4 --help" $? 0
# A desktop without the server: scripts that need it are skipped, never passed.
mkdir "$tmp/noserver"
for f in pmdesk pmshell pmtree libpm.so libkirvext.so libdacomm.so; do ln -s "$bin/$f" "$tmp/noserver/$f"; done
out=$(kirvrun --bin "$tmp/noserver" --junit "$tmp/skip.xml" "$here/suite/pass.rex")
expect "runner-3.5 all skipped" $? 77
has "runner-3.6 why" "$out" "SKIP pass"
expect "runner-3.7 JUnit" "$(xpath "$tmp/skip.xml" "concat(//testsuite/@skipped, ' ', count(//skipped))")" "1 1"
kirvrun --bin "$tmp/noserver" "$here/suite/pass.rex" "$here/suite/closing.rex" >/dev/null
expect "runner-3.8 skipped and failed" $? 1
leftovers "runner-3.9"
# --trace: sessions opened by 'kirvopen' are traced into the output (shown by --verbose).
out=$(kirvrun --trace -v "$here/suite/pass.rex")
has "runner-3.10 traced" "$out" "Calling DAOpen from CLIENT"
out=$(kirvrun -v "$here/suite/pass.rex")
[[ $out == *"Calling DAOpen"* ]] && fail "runner-3.11 traced without --trace"
has "runner-3.12 --verbose" "$out" "ok pass-3 args"

# runner-4: the screenshot hook: a program pmshot in the bin folder is called on a failure,
# inside the failed script's desktop, with the file to write.
mkdir "$tmp/shotbin"
ln -s "$bin"/* "$tmp/shotbin/"
printf '#!/bin/sh\necho "shot of $PMDESK" > "$1"\n' > "$tmp/shotbin/pmshot"
chmod +x "$tmp/shotbin/pmshot"
kirvrun --bin "$tmp/shotbin" --artifacts "$tmp/shots" "$here/suite/fail.rex" "$here/suite/pass.rex" >/dev/null
expect "runner-4.1 exit code" $? 1
grep -q '^shot of kirvrun-' "$tmp/shots/fail/screen.png" 2>/dev/null || fail "runner-4.2 no screenshot of fail"
[ -e "$tmp/shots/pass" ] && fail "runner-4.3 evidence of a script that passed"
leftovers "runner-4.4"

# runner-5: the schema is no rubber stamp.
printf '<testsuites><testsuite tests="1"><testcase name="a"><failure/><skipped/></testcase></testsuite></testsuites>\n' > "$tmp/bad.xml"
xmllint --noout --schema "$here/junit.xsd" "$tmp/bad.xml" >/dev/null 2>&1 &&
  fail "runner-5.1 the schema accepts a suite without a name and a failed skipped case"

[ $failures -eq 0 ] && echo "runner: all checks passed"
[ $failures -eq 0 ]
