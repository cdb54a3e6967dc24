/* summary(): prints the closing line "N passed, N failed" of the cases that check and assert
   counted, and returns the exit code for the script: 0 when none failed, else 1.
       exit 'summary'() */
p = value('KIRVTEST_PASSED', , 'ENVIRONMENT')
f = value('KIRVTEST_FAILED', , 'ENVIRONMENT')
if \datatype(p, 'W') then p = 0
if \datatype(f, 'W') then f = 0
say p 'passed,' f 'failed'
return f > 0
