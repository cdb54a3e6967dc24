/* Run by trace.rex, which reads its output: a failed and a successful open with the trace on
   (the keyword alone opens the default name), a command, then an open without the trace, which
   switches it off for every session. */
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
say 'MARK failedopen' INIT_SESSION('NOSUCH', 'DA2TRACE')
do 100
  r = INIT_SESSION('DA2TRACE')
  if r = 0 then leave
  call WAIT 50
end
say 'MARK open' r
say 'MARK title' QUERY_TITLE('t')
do 100
  r = INIT_SESSION('KIRV2')
  if r = 0 then leave
  call WAIT 50
end
say 'MARK untracedopen' r
call SELECT_SESSION 'KIRV'
say 'MARK untracedtitle' QUERY_TITLE('t')
call INIT_SESSION 'NOSUCH2'            /* a failure with the trace off prints nothing either */
say 'MARK end' END_SESSION()
exit 0
