/* Run by sessions.rex, which reads its output: an open that fails and an open that succeeds,
   both with the "DA2TRACE" keyword.  Argument: the name a server listens under. */
parse arg name
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
say 'MARK failed' INIT_SESSION('NOSERVER', 'DA2TRACE')
say 'MARK opened' connect(name) KIRVVER.SERVER
exit 0

/* INIT_SESSION(name, 'DA2TRACE') retried while the server starts (tests/rexxlib, by quoted
   name); the server's version is handed back into KIRVVER.SERVER here. */
connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1), 'DA2TRACE')
