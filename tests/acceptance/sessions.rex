/* Sessions with real servers: no session, several sessions and switching between them, the
   trace of a failed and a successful open, incorrect calls, kirvmsg after failures, WAIT, the
   end of a session, and dropping the functions.  @servers KIRV K2 K3 */
signal on novalue
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
notopen = 'Session to server is not open. '

call check 'sessions-1.1 no session yet', QUERY_TITLE('t'), 12
call check 'sessions-1.2 its message', kirvmsg, notopen

/* The trace, in a process of its own whose output is read here. */
address system 'regina' here'/lib/trace_open.rex K3' with output stem out.
call check 'sessions-2.1 traced process', rc, 0
text = ''
do i = 1 to out.0; text = text || out.i || '0A'x; end
parse var text failed 'MARK failed' failrc '0A'x opened 'MARK opened' openrc ver '0A'x
call check 'sessions-2.2 failed open', strip(failrc), 8
call has 'sessions-2.3', failed, 'Calling DAOpen from CLIENT'||'0A'x||' connection name: NOSERVER'||'0A'x
call has 'sessions-2.4', failed, 'DABB return code on DAOpen : NOSERVER'||'0A'x
if pos(' Severity=0,', failed) > 0 then call fail 'sessions-2.5 failed open traced as OK:' failed
call check 'sessions-2.6 successful open', space(openrc ver), '0 3.5'
call has 'sessions-2.7', opened, 'DABB return code on DAOpen : K3'||'0A'x||' Severity=0, MsgNo=0'||'0A'x
call has 'sessions-2.8', opened, ' Severity is RETURN_CODE_OK'||'0A'x
call has 'sessions-2.9', opened, 'Calling DARead from CLIENT'||'0A'x
call has 'sessions-2.10', opened, 'DABB return code on DARead : K3'||'0A'x

/* Two sessions; each server keeps its own current window. */
call check 'sessions-3.1 open KIRV', connect('KIRV'), 0
call check 'sessions-3.2 KIRVVER.CLIENT', kirvver.client, '3.5'
call check 'sessions-3.3 KIRVVER.SERVER', kirvver.server, '3.5'
call check 'sessions-3.4 start', START_PROGRAM(bin'/pmapp', here'/app.tpl --log' tmp'/app.log'), 0
call check 'sessions-3.5 select', SELECT_WINDOW('Acceptance Main', 50), 0
call check 'sessions-3.6 open K2', connect('K2'), 0
call check 'sessions-3.7 K2 has no window', QUERY_TITLE('t'), 8
call check 'sessions-3.8 back to KIRV', SELECT_SESSION('KIRV'), 0
call check 'sessions-3.9 KIRV has its window', QUERY_TITLE('t') t, '0 Acceptance Main'
call check 'sessions-3.10 a name not open', SELECT_SESSION('K9'), 8
call check 'sessions-3.11 its message', kirvmsg, notopen
call check 'sessions-3.12 the current session stays', QUERY_TITLE('t') t, '0 Acceptance Main'

/* Incorrect calls raise error 40 and send nothing: the session stays in step. */
n = 0
n = n + 1; c.n = 'QUERY_TITLE()'
n = n + 1; c.n = 'SELECT_WINDOW()'
n = n + 1; c.n = 'PUSHBUTTON_CLICK(1,2,3)'
n = n + 1; c.n = 'SET_FOCUS(1)'
n = n + 1; c.n = 'IS_MINIMIZED()'
n = n + 1; c.n = 'CHECKBOX_QUERY_STATE("Red")'
n = n + 1; c.n = 'SET_WINDOW_POS(1,2,3,4)'
n = n + 1; c.n = 'SELECT_SESSION()'
n = n + 1; c.n = 'END_SESSION(1)'
do i = 1 to n
  kirvmsg = 'stale'
  call check 'sessions-4.'i c.i, incorrect('r = 'c.i), 40
  call check 'sessions-4.'i c.i 'kirvmsg', kirvmsg, ''
end
call check 'sessions-4.20 still in step', QUERY_TITLE('t') t, '0 Acceptance Main'

/* kirvmsg holds the message of a failure and is emptied by the next call. */
call check 'sessions-5.1 failure', PUSHBUTTON_CLICK('Nothing'), 4
call check 'sessions-5.2 kirvmsg', kirvmsg, 'Specified window, menuitem, or control not found. '
call check 'sessions-5.3 success', SET_TIMEOUT(2), 0
call check 'sessions-5.4 kirvmsg emptied', kirvmsg, ''

call time 'R'
call check 'sessions-6.1 WAIT 250', WAIT(250), 0
e = time('E')
if e < 0.245 | e > 1.5 then call fail 'sessions-6.2 WAIT 250 took' e 's'

/* Ending the current session leaves none; the other session goes on. */
call check 'sessions-7.1 END_SESSION', END_SESSION(), 0
call check 'sessions-7.2 no current session', QUERY_TITLE('t'), 12
call check 'sessions-7.3 its message', kirvmsg, notopen
call check 'sessions-7.4 KIRV is gone', SELECT_SESSION('KIRV'), 8
call check 'sessions-7.5 END_SESSION without a session', END_SESSION(), 0
call check 'sessions-7.6 K2 is still open', SELECT_SESSION('K2'), 0
call check 'sessions-7.7 and answers', SET_TIMEOUT(3), 0
call check 'sessions-7.8 end K2', END_SESSION(), 0

/* Dropping the functions: the command functions, INIT_SESSION and END_SESSION go;
   SELECT_SESSION, WAIT and KIRVDropFuncs stay. */
call KIRVDropFuncs
gone = 'QUERY_TITLE START_PROGRAM SELECT_WINDOW QUERY_WINDOW_POS INIT_SESSION END_SESSION KIRVLoadFuncs'
do i = 1 to words(gone)
  call check 'sessions-8.1 dropped' word(gone, i), RxFuncQuery(word(gone, i)), 1
end
stay = 'SELECT_SESSION WAIT KIRVDropFuncs'
do i = 1 to words(stay)
  call check 'sessions-8.2 kept' word(stay, i), RxFuncQuery(word(stay, i)), 0
end
call check 'sessions-8.3 SELECT_SESSION answers', SELECT_SESSION('K2'), 8
say 'sessions: all checks passed'
exit 0

/* The helpers live in tests/rexxlib (called by quoted name); a check there answers what is
   wrong or '', and `must` ends the script here on a wrong answer. */
connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
incorrect: procedure expose kirvmsg r; interpret 'incorrect'(arg(1))
has: call must 'has'(arg(1), arg(2), arg(3)); return
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
