/* Sessions: the default name, reopening a name that is open, the table of 100 sessions,
   selecting and ending sessions, long connection names, and the version variables.
   fake: KIRV ALPHA LONGNAME --many S 100 */
signal on novalue
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs

/* The stand-in server may still be starting: wait until it answers. */
call check 'sessions-1.1 first INIT_SESSION()', connect(), 0
call check 'sessions-1.2 kirvmsg', kirvmsg, ''
call check 'sessions-1.3 KIRVVER.CLIENT', kirvver.client, '3.5'
call check 'sessions-1.4 KIRVVER.SERVER', kirvver.server, '3.5'
call check 'sessions-1.5 opened under KIRV', sessname(), 'KIRV'

/* An omitted or empty first argument is an empty name, under which nothing can be opened;
   it does not stand for the default name. */
call check 'sessions-2.1 INIT_SESSION(,x)', INIT_SESSION(, 'x'), 8
call check 'sessions-2.2 its message', kirvmsg, 'Connection to server was unsuccessful.'
call check 'sessions-2.3 INIT_SESSION("")', INIT_SESSION(''), 8
call check 'sessions-2.4 no current session', QUERY_TITLE('t'), 12
call check 'sessions-2.5 KIRV was not reopened', SELECT_SESSION('KIRV'), 0
call check 'sessions-2.6 and answers', sessname(), 'KIRV'

call check 'sessions-3.1 open ALPHA', connect('ALPHA'), 0
call check 'sessions-3.2 ALPHA is current', sessname(), 'ALPHA'
call check 'sessions-3.3 select KIRV', SELECT_SESSION('KIRV'), 0
call check 'sessions-3.4 KIRV is current', sessname(), 'KIRV'
call check 'sessions-3.5 select a name not open', SELECT_SESSION('BETA'), 8
call check 'sessions-3.6 its message', kirvmsg, 'Session to server is not open. '
call check 'sessions-3.7 the current session stays', sessname(), 'KIRV'
call check 'sessions-3.8 names compare exactly', SELECT_SESSION('alpha'), 8
/* The keyword in lower case is a connection name; nothing listens under it. */
call check 'sessions-3.9 da2trace is a name', INIT_SESSION('da2trace'), 8
call check 'sessions-3.10 its message', kirvmsg, 'Connection to server was unsuccessful.'
call check 'sessions-3.11 no current session after a failed open', QUERY_TITLE('t'), 12
call check 'sessions-3.12 ALPHA still open', SELECT_SESSION('ALPHA'), 0
call check 'sessions-3.13 and answering', sessname(), 'ALPHA'

/* A greeting longer than the read of 16 bytes keeps its start; the rest is not taken for the
   reply to the next command. */
call check 'sessions-4.1 set the next greeting', PUSHBUTTON_CLICK('!greeting 0123456789ABCDEFGHIJ'), 0
call check 'sessions-4.2 reopen ALPHA', connect('ALPHA'), 0
call check 'sessions-4.3 KIRVVER.SERVER cut', kirvver.server, '0123456789ABCDEF'
call check 'sessions-4.4 the session is in step', sessname(), 'ALPHA'

/* Names longer than 8 characters keep their first 8, also when looked up. */
call check 'sessions-5.1 open LONGNAMEXYZ', connect('LONGNAMEXYZ'), 0
call check 'sessions-5.2 opened as LONGNAME', sessname(), 'LONGNAME'
call check 'sessions-5.3 select KIRV', SELECT_SESSION('KIRV'), 0
call check 'sessions-5.4 select LONGNAMEXYZ', SELECT_SESSION('LONGNAMEXYZ'), 0
call check 'sessions-5.5 current', sessname(), 'LONGNAME'
call check 'sessions-5.6 END_SESSION', END_SESSION(), 0
call check 'sessions-5.7 no current session', QUERY_TITLE('t'), 12
call check 'sessions-5.8 its entry is free', SELECT_SESSION('LONGNAME'), 8
call check 'sessions-5.9 ALPHA not closed', SELECT_SESSION('ALPHA'), 0
call check 'sessions-5.10 END_SESSION ALPHA', END_SESSION(), 0

/* sessions-6: the table holds 100 sessions.  KIRV is open and reopened (its entry is reused, so
   the count does not grow); 99 more fill the table; one more distinct name gives 12. */
call check 'sessions-6.1 reopen KIRV', connect('KIRV'), 0
call check 'sessions-6.2 reopen KIRV again', connect(), 0
do i = 1 to 99
  call check 'sessions-6.3 open S'i, connect('S'i), 0
end
call check 'sessions-6.4 the 101st name', INIT_SESSION('S100'), 12
call check 'sessions-6.5 its message', kirvmsg, 'Too many sessions opened. '
call check 'sessions-6.6 the current session stays', sessname(), 'S99'
call check 'sessions-6.7 reopening an open name still works', connect('S50'), 0
call check 'sessions-6.8 S50 answers', sessname(), 'S50'
do i = 1 to 99 by 7
  call check 'sessions-6.9 select S'i, SELECT_SESSION('S'i), 0
  call check 'sessions-6.10 S'i 'answers', sessname(), 'S'i
end
call check 'sessions-6.11 select KIRV', SELECT_SESSION('KIRV'), 0
call check 'sessions-6.12 KIRV answers', sessname(), 'KIRV'
call check 'sessions-6.13 end KIRV', END_SESSION(), 0
call check 'sessions-6.14 now S100 fits', connect('S100'), 0
call check 'sessions-6.15 S100 answers', sessname(), 'S100'
say 'sessions: all checks passed'
exit 0

/* The connection name that the stand-in server of the current session listens under. */
sessname: procedure expose kirvmsg
  r = TEXT_QUERY_TEXT('!name', 'v')
  if r <> 0 then return 'error' r kirvmsg
  return v

/* The helpers live in tests/rexxlib (called by quoted name); a check there answers what is
   wrong or '', and `must` ends the script here on a wrong answer. */
connect: procedure expose kirvmsg kirvver.
  if arg(1, 'e') then interpret 'connect'(100, arg(1))
  interpret 'connect'(100)
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
