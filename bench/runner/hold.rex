/* One desktop of the memory benchmark (pss.sh): the server, the template application with its
   window selected, then it waits until every desktop of the run is up, has its own desktop
   measured (pss_desk.sh), and waits again until every desktop is measured, so that each one is
   measured with all the others running.  @servers KIRV */
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
dir = value('BENCH_DIR', , 'ENVIRONMENT')
n = value('BENCH_N', , 'ENVIRONMENT')
if 'kirvopen'() <> 0 then call fail 'no session'
if START_PROGRAM(bin'/pmapp', here'/../../tests/acceptance/app.tpl') <> 0 then call fail 'no start'
if SELECT_WINDOW('Acceptance Main', 100) <> 0 then call fail 'no window'
call barrier 'up'
address system here'/pss_desk.sh >>' dir'/pss.txt'
call barrier 'measured'
call END_SESSION
say 'ok hold'
exit 0

/* Marks this desktop as having reached the step, then waits (up to 3 minutes) for all. */
barrier:
  parse arg step
  address system 'touch' dir'/'step'.'value('PMDESK', , 'ENVIRONMENT')
  do 1800
    address system 'ls' dir '| grep -c "^'step'\."' with output stem c.
    if c.1 >= n then return
    call WAIT 100
  end
  call fail 'not every desktop reached' step

fail: say 'not ok hold:' arg(1); exit 1
