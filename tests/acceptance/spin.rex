/* Spin buttons: count, read, spin with wrapping, limits, and the refusals of a disabled one.
   The script writes its own template, a window of three spin buttons.
   @servers KIRV */
signal on novalue
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
tpl = tmp'/spin.tpl'
call lineout tpl, 'WINDOWTEMPLATE 100 BEGIN FRAME "Spin Window", 100, 40, 200, 400, 200 BEGIN'
call lineout tpl, '  SPINBUTTON 10, 10, 150, 60, 20 LIMITS -5, 5 VALUE 5'
call lineout tpl, '  SPINBUTTON 11, 80, 150, 80, 20, SPBS_READONLY ITEM "Red" ITEM "Green" ITEM "Blue" SELECT 2'
call lineout tpl, '  SPINBUTTON 12, 170, 150, 60, 20, WS_DISABLED LIMITS 0, 10'
call lineout tpl, 'END END'
call lineout tpl
call check 'spin-0.1 connect', connect('KIRV'), 0
call check 'spin-0.2 start', START_PROGRAM(bin'/pmapp', tpl '--log' tmp'/app.log'), 0
call check 'spin-0.3 select', SELECT_WINDOW('Spin Window', 50), 0
notfound = 'Specified window, menuitem, or control not found. '
disabled = 'Function did not be work. Spinbutton is probably disabled.'

call check 'spin-1.1 SPINBUTTON_HOW_MANY', SPINBUTTON_HOW_MANY('n') n, '0 3'
call check 'spin-1.2 first value', SPINBUTTON_QUERY_TEXT(1, 't') t, '0 5'
call check 'spin-1.3 array value', SPINBUTTON_QUERY_TEXT(2, 't') t, '0 Blue'

/* Up from the upper limit wraps to the lower one, and back. */
call check 'spin-2.1 up', SPINBUTTON_SPINUP(1), 0
call check 'spin-2.2 wrapped to the lower limit', SPINBUTTON_QUERY_TEXT(1, 't') t, '0 -5'
call logged 'spin-2.3', 'TEXT win=100 id=10 text="-5"'
call check 'spin-2.4 down', SPINBUTTON_SPINDOWN(1), 0
call check 'spin-2.5 wrapped to the upper limit', SPINBUTTON_QUERY_TEXT(1, 't') t, '0 5'
call check 'spin-2.6 array up', SPINBUTTON_SPINUP(2), 0
call check 'spin-2.7 wrapped to the first', SPINBUTTON_QUERY_TEXT(2, 't') t, '0 Red'

/* Limits: the upper first; a negative lower limit keeps its sign. */
call check 'spin-3.1 limits', SPINBUTTON_QUERY_LIMITS(1, 'l') l.0 l.1 l.2, '0 2 5 -5'
call check 'spin-3.2 array limits', SPINBUTTON_QUERY_LIMITS(2, 'l') l.0 l.1 l.2, '0 2 2 0'

/* Refusals and missing spin buttons. */
call check 'spin-4.1 disabled', SPINBUTTON_SPINUP(3), 5
call check 'spin-4.2 its message', kirvmsg, disabled
call check 'spin-4.3 unchanged', SPINBUTTON_QUERY_TEXT(3, 't') t, '0 0'
call check 'spin-4.4 beyond the count', SPINBUTTON_SPINDOWN(4), 4
call check 'spin-4.5 its message', kirvmsg, notfound
call check 'spin-4.6 number 0', SPINBUTTON_QUERY_TEXT(0, 't'), 4
call check 'spin-4.7 not a number', SPINBUTTON_QUERY_LIMITS('x', 'l'), 4
call check 'spin-9 END_SESSION', END_SESSION(), 0
say 'spin: all checks passed'
exit 0

connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
logged: call must 'logged'(tmp'/app.log', arg(1), arg(2)); return
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
