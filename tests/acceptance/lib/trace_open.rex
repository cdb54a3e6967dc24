/* Run by sessions.rex, which reads its output: an open that fails and an open that succeeds,
   both with the "DA2TRACE" keyword.  Argument: the name a server listens under. */
parse arg name
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
say 'MARK failed' INIT_SESSION('NOSERVER', 'DA2TRACE')
do 300
  r = INIT_SESSION(name, 'DA2TRACE')
  if r = 0 then leave
  call WAIT 50
end
say 'MARK opened' r KIRVVER.SERVER
exit 0
