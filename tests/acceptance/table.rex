/* The session table holds 100 sessions: with 100 servers connected, one more name gives 12,
   and the 100 sessions go on answering.  @servers S*101 */
signal on novalue
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
do i = 1 to 100
  call check 'table-1.'i 'open S'i, connect('S'i), 0
  call check 'table-1.'i 'S'i 'answers', SET_TIMEOUT(i), 0
end
call check 'table-2.1 the 101st session', INIT_SESSION('S101'), 12
call check 'table-2.2 its message', kirvmsg, 'Too many sessions opened. '
call check 'table-2.3 the current session stays', SET_TIMEOUT(1), 0
do i = 1 to 100 by 9
  call check 'table-3.'i 'select S'i, SELECT_SESSION('S'i), 0
  call check 'table-3.'i 'S'i 'answers', QUERY_TITLE('t') kirvmsg, '8 No valid window is currently selected. '
end
call check 'table-4.1 end S1', SELECT_SESSION('S1') END_SESSION(), '0 0'
call check 'table-4.2 now the 101st fits', connect('S101'), 0
call check 'table-4.3 and answers', SET_TIMEOUT(2), 0
say 'table: all checks passed'
exit 0

/* The helpers live in tests/rexxlib (called by quoted name); a check there answers what is
   wrong or '', and `must` ends the script here on a wrong answer. */
connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
