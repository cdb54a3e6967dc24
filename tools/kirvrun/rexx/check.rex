/* check(name, got, want): one test case of a script run by kirvrun.  Prints "ok NAME" when
   got is exactly want (==), else "not ok NAME: got "...", expected "..."" (line ends shown as
   \n), and counts the case for 'summary'.  Returns '' when the case passed, else the failure
   text, so that a script can also end itself at once:
       if 'check'('login-1 title', t, 'Main') \== '' then exit 1
   Routines of this library are called by quoted name: Regina looks unquoted names up in
   upper case, and the files are lower case. */
parse arg name, got, want
if got == want then return 'kirvcount'(name, '')
return 'kirvcount'(name, 'got "'got'", expected "'want'"')
