/* Causes: kirvwhy holds why a call failed when the package knows it, beside the protocol's
   kirvmsg, which keeps its exact text.  A name nobody listens under, a bad connection name,
   names files and key files that cannot be used, a TCP address that refuses, a session name
   not open, a command without a session, an incorrect call, a local file that cannot be
   created, the full session table and a reply that never comes.
   fake: KIRV --many S 100 */
signal on novalue
parse arg tmp
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
run = value('DACOMM_RUNTIME_DIR', , 'ENVIRONMENT')
names = value('DACOMM_NAMES', , 'ENVIRONMENT')

call check 'causes-1.1 no server under the name', INIT_SESSION('NOSRV1'), 8
call check 'causes-1.2 kirvmsg as the protocol has it', kirvmsg, 'Connection to server was unsuccessful.'
call has 'causes-1.3 kirvwhy', kirvwhy, "no server is listening under the local name 'NOSRV1' (looked in" run";"
call check 'causes-1.4 a bad name', INIT_SESSION('a/b'), 8
call has 'causes-1.5 kirvwhy', kirvwhy, "'a/b' is not a connection name"

/* Names files and key files. */
call lineout tmp'/bad', '# names'
call lineout tmp'/bad', 'NF1'
call lineout tmp'/bad'
call lineout tmp'/open.key', copies('k', 32)
call lineout tmp'/open.key'
call lineout tmp'/good.key', copies('k', 32)
call lineout tmp'/good.key'
address system 'chmod 644' tmp'/open.key; chmod 600' tmp'/good.key' tmp'/bad'
call namesfile 'missing', 'NF2 tcp:127.0.0.1:1 key='tmp'/none.key', 600
call namesfile 'readable', 'NF3 tcp:127.0.0.1:1 key='tmp'/open.key', 600
call namesfile 'refused', 'NF4 tcp:127.0.0.1:1 key='tmp'/good.key', 600
call namesfile 'shared', 'NF5 tcp:127.0.0.1:1 key='tmp'/good.key', 666
cases = 'bad NF1 line 2 of the names file is malformed|',
        'missing NF2 the key file that the names file gives for ''NF2'' is missing|',
        'readable NF3 the key file of ''NF3'' is refused: others may read it|',
        'refused NF4 TCP name ''NF4'': the connection was refused|',
        'shared NF5 the names file is refused: others may write it'
do i = 1 while cases \= ''
  parse var cases file conn why '|' cases
  call value 'DACOMM_NAMES', tmp'/'file, 'ENVIRONMENT'
  call check 'causes-2.'i file, INIT_SESSION(conn), 8
  call check 'causes-2.'i file 'kirvmsg', kirvmsg, 'Connection to server was unsuccessful.'
  call has 'causes-2.'i file 'kirvwhy', kirvwhy, strip(why)
end
call value 'DACOMM_NAMES', names, 'ENVIRONMENT'

/* Codes the package makes up itself. */
call check 'causes-3.1 no session', QUERY_TITLE('t'), 12
call check 'causes-3.2 kirvmsg', kirvmsg, 'Session to server is not open. '
call has 'causes-3.3 kirvwhy', kirvwhy, 'no current session: INIT_SESSION has not succeeded'
call check 'causes-3.4 select a name not open', SELECT_SESSION('NOPE'), 8
call has 'causes-3.5 kirvwhy', kirvwhy, "no open session is named 'NOPE'"
call check 'causes-3.6 connect', connect(), 0
call check 'causes-3.7 a call that succeeds', QUERY_TITLE('t'), 0
call check 'causes-3.7 empties kirvwhy', kirvwhy, ''
signal on syntax name caught40
call PUSHBUTTON_CLICK 'a', 'b', 'c'
call fail 'causes-3.8 no error 40'
caught40:
call check 'causes-3.8 incorrect call', rc, 40
call has 'causes-3.9 kirvwhy', kirvwhy, 'PUSHBUTTON_CLICK takes 1 to 2 arguments, 3 given'
call check 'causes-3.10 local file', SAVE_IMAGE(tmp'/no/such/x.bmp'), 6
call check 'causes-3.11 kirvmsg', kirvmsg, 'Error trying to open specified file for writing.'
call has 'causes-3.12 kirvwhy', kirvwhy, 'cannot be created: No such file or directory'

/* The full table: 100 sessions open, one more. */
do i = 1 to 99
  if INIT_SESSION('S'i) \= 0 then call fail 'causes-4 open S'i':' kirvmsg kirvwhy
end
call check 'causes-4.1 one session too many', INIT_SESSION('S100'), 12
call check 'causes-4.2 kirvmsg', kirvmsg, 'Too many sessions opened. '
call has 'causes-4.3 kirvwhy', kirvwhy, 'all 100 session entries are in use'

/* A reply that does not come within the deadline. */
call value 'DACOMM_REPLY_TIMEOUT_MS', 300, 'ENVIRONMENT'
call check 'causes-5.1 reconnect with a deadline', connect(), 0
call check 'causes-5.2 a silent server', PUSHBUTTON_CLICK('!silent'), 20
call check 'causes-5.3 kirvmsg stays empty', kirvmsg, ''
call has 'causes-5.4 kirvwhy', kirvwhy, 'no reply came within DACOMM_REPLY_TIMEOUT_MS'
call value 'DACOMM_REPLY_TIMEOUT_MS', '', 'ENVIRONMENT'
say 'causes: all passed'
exit 0

namesfile: procedure expose tmp
  parse arg file, line, mode
  call lineout tmp'/'file, line
  call lineout tmp'/'file
  address system 'chmod' mode tmp'/'file
  return

connect: procedure expose kirvmsg kirvver.
  interpret 'connect'(100)
has: if pos(arg(3), arg(2)) = 0 then call fail arg(1)': "'arg(3)'" not in "'arg(2)'"'; return
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
