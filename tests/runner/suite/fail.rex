/* Fails one case of three while the fixture application is up: its window must show in the
   window tree of the evidence, its event log beside it.  @servers KIRV */
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call 'check' 'fail-1 open', 'kirvopen'(), 0
call 'check' 'fail-2 start', START_PROGRAM(bin'/pmapp', here'/../fixture.tpl --log' tmp'/app.log'), 0
call 'check' 'fail-3 select', SELECT_WINDOW('Runner Fixture', 50), 0
call 'check' 'fail-4 title', QUERY_TITLE('t') t, '0 Some Other Title'
exit 'summary'()
