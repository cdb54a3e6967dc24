/* assert(name, condition [, reason]): one test case of a script run by kirvrun.  Prints
   "ok NAME" when condition is 1, else "not ok NAME: REASON" (default "assertion failed"; a
   condition that is neither 0 nor 1 fails with its value), and counts the case for 'summary'.
   Returns '' when the case passed, else the failure text. */
parse arg name, cond, reason
if cond == 1 then return 'kirvcount'(name, '')
if reason == '' then reason = 'assertion failed'
if cond \== 0 then reason = reason '(the condition is "'cond'", not 0 or 1)'
return 'kirvcount'(name, reason)
