/* kirvcount(name, failure): prints the case line of check and assert and counts the case in
   the process environment (KIRVTEST_PASSED, KIRVTEST_FAILED), where 'summary' reads it: an
   external routine keeps no variables between calls.  Returns failure. */
parse arg name, failure
name = space(translate(name, '  ', '0A0D'x))
if failure == '' then do
  say 'ok' name
  call bump 'KIRVTEST_PASSED'
  return ''
end
failure = changestr('0D'x, changestr('0A'x, failure, '\n'), '\r')
say 'not ok' name':' failure
call bump 'KIRVTEST_FAILED'
return name':' failure

bump: procedure
  n = value(arg(1), , 'ENVIRONMENT')
  if \datatype(n, 'W') then n = 0
  call value arg(1), n + 1, 'ENVIRONMENT'
  return
