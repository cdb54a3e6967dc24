/* Run by trace.rex, which reads its output: a failed and a successful open with the trace on
   (the keyword alone opens the default name), a command, then an open without the trace, which
   switches it off for every session. */
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
say 'MARK failedopen' INIT_SESSION('NOSUCH', 'DA2TRACE')
say 'MARK open' connect('DA2TRACE')   /* the keyword alone: the default name, traced */
say 'MARK title' QUERY_TITLE('t')
say 'MARK untracedopen' connect('KIRV2')
call SELECT_SESSION 'KIRV'
say 'MARK untracedtitle' QUERY_TITLE('t')
call INIT_SESSION 'NOSUCH2'            /* a failure with the trace off prints nothing either */
say 'MARK end' END_SESSION()
exit 0

/* INIT_SESSION retried while the stand-in server starts (tests/rexxlib, by quoted name). */
connect: procedure expose kirvmsg kirvver.; interpret 'connect'(100, arg(1))
