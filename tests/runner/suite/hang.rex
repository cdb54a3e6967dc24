/* Hangs with the fixture application up, after one case: the runner must stop it at the
   time-out, keep the window tree, and end the application and the sleeper.  @servers KIRV */
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call 'check' 'hang-1 open', 'kirvopen'(), 0
call 'check' 'hang-2 start', START_PROGRAM(bin'/pmapp', here'/../fixture.tpl'), 0
call 'check' 'hang-3 select', SELECT_WINDOW('Runner Fixture', 50), 0
address system 'sleep 600'
exit 0
