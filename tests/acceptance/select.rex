/* Starting a program, selecting windows (top-level, dialog, sub-window, new window, by
   handle), the current window's title, handle, controls, position and state, and response
   times.  @servers KIRV */
signal on novalue
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call check 'select-0.1 connect', connect('KIRV'), 0
nowin = 'No valid window is currently selected. '
notfound = 'Specified window, menuitem, or control not found. '
dclick = '9A9B91'x'SE_BUTTON1_DCLICK'

/* Before any selection there is no current window. */
t = 'old'
call check 'select-1.1 QUERY_TITLE without a window', QUERY_TITLE('t'), 8
call check 'select-1.2 its message', kirvmsg, nowin
call check 'select-1.3 the variable is emptied', t, ''
call check 'select-1.4 SET_TIMEOUT needs no window', SET_TIMEOUT(5), 0
call check 'select-1.5 QUERY_PREV_RESPONSETIME needs one', QUERY_PREV_RESPONSETIME('rt'), 8
interpret 'r = "'dclick'"()'
call check 'select-1.6 unknown command without a window', r, 8

/* START_PROGRAM */
call check 'select-2.1 missing program', START_PROGRAM('/no/such/program'), 6
call check 'select-2.2 its message', kirvmsg, 'Program startup failed.'
call check 'select-2.3 bad working directory', START_PROGRAM(bin'/pmapp', '', '/no/such/dir'), 5
call check 'select-2.4 its message', kirvmsg, 'Invalid working directory specified.'
call check 'select-2.5 start the application', START_PROGRAM(bin'/pmapp', here'/app.tpl --log' tmp'/app.log'), 0
call check 'select-2.6 kirvmsg', kirvmsg, ''

/* SELECT_WINDOW waits for the window; the response time runs from the start. */
call check 'select-3.1 SELECT_WINDOW', SELECT_WINDOW('Acceptance Main', 50), 0
call check 'select-3.2 response time', QUERY_PREV_RESPONSETIME('rt'), 0
if \ datatype(rt, 'W') then call fail 'select-3.3 response time' rt
if rt < 0 | rt > 10000 then call fail 'select-3.3 response time' rt
call check 'select-3.4 QUERY_TITLE', QUERY_TITLE('t'), 0
call check 'select-3.5 the title', t, 'Acceptance Main'
call check 'select-3.6 wildcard pattern', SELECT_WINDOW('Acceptance*'), 0
call check 'select-3.7 no such window', SELECT_WINDOW('No such window', 2), 4
call check 'select-3.8 its message', kirvmsg, notfound
call check 'select-3.9 position 0 never matches', SELECT_WINDOW('Acceptance Main', 1, 0), 4
call check 'select-3.10 the current window stays', QUERY_TITLE('t') t, '0 Acceptance Main'
interpret 'r = "'dclick'"()'
call check 'select-3.11 unknown command number', r, 25
call check 'select-3.12 its message', kirvmsg, 'Make sure KIRV client and server versions match'

/* Handle, controls, position, state, focus. */
call check 'select-4.1 QUERY_WINDOW_HANDLE', QUERY_WINDOW_HANDLE('main'), 0
if verify(main, '0123456789') > 0 | main = '' then call fail 'select-4.2 handle' main
/* A frame's own children: its title bar, menus and client window (the controls of a frame
   made from a window template live inside the client window). */
call check 'select-4.3 QUERY_ALL_CONTROLS', QUERY_ALL_CONTROLS('c'), 0
call listed 'select-4.4', '#9 : Acceptance Main|pmapp : '
call check 'select-4.5 IS_MINIMIZED', IS_MINIMIZED('m'), 0
call check 'select-4.6 not minimized', m, 'NO'
call check 'select-4.7 SET_WINDOW_POS', SET_WINDOW_POS(50, 60, 500, 380, 3), 0
call check 'select-4.8 QUERY_WINDOW_POS', QUERY_WINDOW_POS('p'), 0
call check 'select-4.9 position and size', p.0 p.1 p.2 p.3 p.4, '5 50 60 500 380'
if \ datatype(p.5, 'W') then call fail 'select-4.10 flags' p.5
call check 'select-4.11 SET_FOCUS', SET_FOCUS(), 0

call check 'select-5.1 minimized window', SELECT_WINDOW('Small Window', 20), 0
call check 'select-5.2 IS_MINIMIZED', IS_MINIMIZED('m') m, '0 YES'
call check 'select-5.3 back by handle', SELECT_WINDOW_BY_HANDLE(main), 0
call check 'select-5.4 its title', QUERY_TITLE('t') t, '0 Acceptance Main'
call check 'select-5.5 a handle that is no window', SELECT_WINDOW_BY_HANDLE(4294967294), 4
call check 'select-5.6 its message', kirvmsg, notfound

/* The late window opens a second after the start: its response time is at least that. */
call check 'select-6.1 late window', SELECT_WINDOW('Late Window', 50), 0
call check 'select-6.2 response time', QUERY_PREV_RESPONSETIME('rt'), 0
if rt < 900 | rt > 20000 then call fail 'select-6.3 response time of the late window' rt
call check 'select-6.4 the same answer twice', QUERY_PREV_RESPONSETIME('rt2') rt2, '0' rt

/* A sub-window: the pane inside the main window with a title bar of its own. */
call check 'select-7.1 back to main', SELECT_WINDOW_BY_HANDLE(main), 0
call check 'select-7.2 SELECT_SUBWINDOW', SELECT_SUBWINDOW('Inner Pane', 5), 0
call check 'select-7.3 its buttons', PUSHBUTTON_QUERY_ALL('b') b.0 b.1, '0 1 Inner button'
call check 'select-7.4 no such pane', SELECT_SUBWINDOW('No Pane', 1), 4

/* The dialog of the same application, and a window that is new since the last command. */
call check 'select-8.1 back to main', SELECT_WINDOW_BY_HANDLE(main), 0
call check 'select-8.2 nothing new yet', SELECT_NEW_WINDOW(2), 4
call check 'select-8.3 its message', kirvmsg, 'No new window showed up on desktop.'
call check 'select-8.4 open the dialog', PUSHBUTTON_CLICK('Confirm...'), 0
call check 'select-8.5 SELECT_DIALOGWINDOW', SELECT_DIALOGWINDOW('Confirm', 30), 0
call check 'select-8.6 its title', QUERY_TITLE('t') t, '0 Confirm'
call check 'select-8.7 its static text', TEXT_QUERY_TEXT(1, 'x') x, '0 Really go on?'
call check 'select-8.7 its controls', QUERY_ALL_CONTROLS('c'), 0
call listed 'select-8.7', '#5 : Really go on?|#3 : OK|#3 : Cancel|#9 : Confirm'
call check 'select-8.8 cancel it', PUSHBUTTON_CLICK('Cancel'), 0
call logged 'select-8.9', 'CLOSE win=200'
call check 'select-8.10 back to main', SELECT_WINDOW_BY_HANDLE(main), 0
call check 'select-8.11 open the dialog again', PUSHBUTTON_CLICK('Confirm...'), 0
call check 'select-8.12 SELECT_NEW_WINDOW', SELECT_NEW_WINDOW(30), 0
call check 'select-8.13 its title', QUERY_TITLE('t') t, '0 Confirm'
call check 'select-8.14 response time', QUERY_PREV_RESPONSETIME('rt'), 0
if rt < 0 | rt > 10000 then call fail 'select-8.15 response time of the dialog' rt
call check 'select-8.16 OK', PUSHBUTTON_CLICK('OK'), 0
call logged 'select-8.17', 'CLOSE win=200 * result=1'

call check 'select-9.1 END_SESSION', END_SESSION(), 0
call check 'select-9.2 no session any more', QUERY_TITLE('t'), 12
say 'select: all checks passed'
exit 0

/* Every text of the |-separated list is one of the items c.1 ... c.n. */
listed: procedure expose c.
  parse arg label, wanted
  all = '|'
  do i = 1 to c.0; all = all || c.i'|'; end
  do while wanted <> ''
    parse var wanted one '|' wanted
    if pos('|'one'|', all) = 0 then call fail label 'control "'one'" not listed in' all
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
