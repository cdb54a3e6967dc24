/* Push buttons, check boxes, radio buttons and static texts of the template application.
   @servers KIRV */
signal on novalue
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call check 'buttons-0.1 connect', connect('KIRV'), 0
call check 'buttons-0.2 start', START_PROGRAM(bin'/pmapp', here'/app.tpl --log' tmp'/app.log'), 0
call check 'buttons-0.3 select', SELECT_WINDOW('Acceptance Main', 50), 0
notfound = 'Specified window, menuitem, or control not found. '

/* Push buttons: the list marks disabled ones; equal titles are told apart by number. */
call check 'buttons-1.1 PUSHBUTTON_QUERY_ALL', PUSHBUTTON_QUERY_ALL('b'), 0
call inorder 'buttons-1.2', 'b', 'Confirm...|Apply|Apply|Locked  *DISABLED*'
call check 'buttons-1.3 click Apply', PUSHBUTTON_CLICK('Apply'), 0
call logged 'buttons-1.4', 'LOG win=100 text="first apply"'
call check 'buttons-1.5 click the second Apply', PUSHBUTTON_CLICK('Apply', 2), 0
call logged 'buttons-1.6', 'LOG win=100 text="second apply"'
call check 'buttons-1.7 the third Apply', PUSHBUTTON_CLICK('Apply', 3), 4
call check 'buttons-1.8 its message', kirvmsg, notfound
call check 'buttons-1.9 number 0', PUSHBUTTON_CLICK('Apply', 0), 4
call check 'buttons-1.10 no such title', PUSHBUTTON_CLICK('Nothing'), 4
call check 'buttons-1.11 a check box is no push button', PUSHBUTTON_CLICK('Auto check'), 4
call check 'buttons-1.12 a push-button click starts the response time', QUERY_PREV_RESPONSETIME('rt'), 0
if rt >= 0 then call fail 'buttons-1.13 response time after a click is' rt', not negative'

/* Check boxes: the three-state box is not one of them. */
call check 'buttons-2.1 CHECKBOX_QUERY_ALL', CHECKBOX_QUERY_ALL('c'), 0
call check 'buttons-2.2 the list', c.0'|'c.1'|'c.2'|'c.3, '3|Auto check|Preset check|Off check  *DISABLED*'
n = 0
n = n + 1; q.n = 'Auto check';   w.n = '2 UNCHECKED ENABLED'
n = n + 1; q.n = 'Preset check'; w.n = '2 CHECKED ENABLED'
n = n + 1; q.n = 'Off check';    w.n = '2 UNCHECKED DISABLED'
do i = 1 to n
  call check 'buttons-2.3.'i q.i, CHECKBOX_QUERY_STATE(q.i, 's'), 0
  call check 'buttons-2.4.'i q.i 'state', s.0 s.1 s.2, w.i
end
call check 'buttons-2.5 three-state box', CHECKBOX_QUERY_STATE('Three state', 's'), 4
call check 'buttons-2.6 S.0 emptied', s.0, ''
call check 'buttons-2.7 click', CHECKBOX_CLICK('Auto check'), 0
call logged 'buttons-2.8', 'CHECK win=100 id=120 state=1'
call check 'buttons-2.9 now checked', CHECKBOX_QUERY_STATE('Auto check', 's') s.1, '0 CHECKED'
call check 'buttons-2.10 the click left the response time alone', QUERY_PREV_RESPONSETIME('rt2') rt2, '0' rt
call check 'buttons-2.11 click the three-state box', CHECKBOX_CLICK('Three state'), 4

/* Radio buttons. */
call check 'buttons-3.1 RADIOBUTTON_QUERY_ALL', RADIOBUTTON_QUERY_ALL('r'), 0
call check 'buttons-3.2 the list', r.0'|'r.1'|'r.2'|'r.3, '3|Red|Green|Blue  *DISABLED*'
call check 'buttons-3.3 Red', RADIOBUTTON_QUERY_STATE('Red', 's') s.0 s.1 s.2, '0 2 CHECKED ENABLED'
call check 'buttons-3.4 click Green', RADIOBUTTON_CLICK('Green'), 0
call logged 'buttons-3.5', 'CHECK win=100 id=131 state=1'
call check 'buttons-3.6 Green', RADIOBUTTON_QUERY_STATE('Green', 's') s.1 s.2, '0 CHECKED ENABLED'
call check 'buttons-3.7 Red', RADIOBUTTON_QUERY_STATE('Red', 's') s.1, '0 UNCHECKED'
call check 'buttons-3.8 Blue', RADIOBUTTON_QUERY_STATE('Blue', 's') s.1 s.2, '0 UNCHECKED DISABLED'
call check 'buttons-3.9 a check box is no radio button', RADIOBUTTON_CLICK('Auto check'), 4

/* Static texts. */
long = copies('0123456789abcdefghij', 66)   /* the 1320 characters of the template */
call check 'buttons-4.1 TEXT_HOW_MANY', TEXT_HOW_MANY('n') n, '0 3'
call check 'buttons-4.2 first', TEXT_QUERY_TEXT(1, 't') t, '0 First text'
call check 'buttons-4.3 second', TEXT_QUERY_TEXT(2, 't') t, '0 Second text'
call check 'buttons-4.4 long text', TEXT_QUERY_TEXT(3, 't'), 0
/* The text travels as one value of at most 255 bytes; the start of the text arrives. */
call check 'buttons-4.5 its start', t, left(long, length(t))
if length(t) < 255 then call fail 'buttons-4.6 long text cut to' length(t) 'bytes'
call check 'buttons-4.7 no fourth', TEXT_QUERY_TEXT(4, 't') t, '4 '
call check 'buttons-4.8 number 0', TEXT_QUERY_TEXT(0, 't'), 4
call check 'buttons-9 END_SESSION', END_SESSION(), 0
say 'buttons: all checks passed'
exit 0

/* The items of a stem hold the wanted texts, in this order (other items may stand between). */
inorder: procedure expose b. c. r.
  parse arg label, stem, wanted
  at = 1
  total = value(stem'.0')
  do while wanted <> ''
    parse var wanted one '|' wanted
    do at = at to total while value(stem'.'at) \== one; end
    if at > total then call fail label '"'one'" missing or out of order in' stem'.'
    at = at + 1
  end
  return

/* The helpers live in tests/rexxlib (called by quoted name); a check there answers what is
   wrong or '', and `must` ends the script here on a wrong answer. */
connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
logged: call must 'logged'(tmp'/app.log', arg(1), arg(2)); return
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
