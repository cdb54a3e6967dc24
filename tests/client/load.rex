/* Loading and dropping the package, incorrect calls, and calls without a session.
   No server is needed: nothing here may reach one. */
signal on novalue
X3 = '9A9B91'x
commands = 'START_PROGRAM SELECT_WINDOW SELECT_DIALOGWINDOW TEXT_QUERY_TEXT TEXT_HOW_MANY',
  'SET_FOCUS PUSHBUTTON_CLICK QUERY_TITLE PUSHBUTTON_QUERY_ALL ENTRYFIELD_QUERY_TEXT',
  'ENTRYFIELD_SET_TEXT ENTRYFIELD_HOW_MANY MLE_QUERY_TEXT MLE_SET_TEXT MLE_HOW_MANY',
  'MENU_QUERY_ALL MENU_SELECT LISTBOX_QUERY_COUNT LISTBOX_QUERY_TEXT LISTBOX_SELECTITEM',
  'LISTBOX_DESELECTITEM LISTBOX_HOW_MANY KEYBOARD CHECKBOX_QUERY_ALL CHECKBOX_QUERY_STATE',
  'CHECKBOX_CLICK CONTAINER_QUERY_COUNT RADIOBUTTON_QUERY_ALL RADIOBUTTON_QUERY_STATE',
  'RADIOBUTTON_CLICK SPINBUTTON_HOW_MANY SPINBUTTON_QUERY_TEXT SPINBUTTON_SPINUP',
  'SPINBUTTON_SPINDOWN SPINBUTTON_QUERY_LIMITS COMBOBOX_QUERY_ALL_TEXT COMBOBOX_QUERY_TEXT',
  'COMBOBOX_SELECTITEM COMBOBOX_SET_TEXT' X3'HBUTTON_SETPOINTER' X3'IOBUTTON_SETPOINTER',
  X3'CKBOX_SETPOINTER POPUPMENU_QUERY_ALL POPUPMENU_SELECT NOTEBOOK_PUSHTAB',
  'CONTAINER_SELECTITEM QUERY_WINDOW_HANDLE SELECT_WINDOW_BY_HANDLE ENTRYFIELD_SET_FOCUS',
  'SET_TIMEOUT SYSMENU_QUERY_ALL SYSMENU_SELECT TITLEBAR_SET_POINTER MENU_QUERY_STATE',
  'POPUPMENU_QUERY_STATE SYSMENU_QUERY_STATE' X3'SE_BUTTON1_DCLICK QUERY_PREV_RESPONSETIME',
  'CONTAINER_DESELECTITEM FRAME_SET_POINTER CONTAINER_SET_POINTER MOUSE CLASS_SET_POINTER',
  'NOTEBOOK_QUERY_TABS SELECT_SUBWINDOW QUERY_ALL_CONTROLS SAVE_IMAGE GET_FILE',
  'QUERY_CLIPBOARD_TEXT SET_CLIPBOARD_TEXT DESKTOP_LOCK DESKTOP_UNLOCK SELECT_NEW_WINDOW',
  X3'_MEMU IS_MINIMIZED SET_WINDOW_POS QUERY_WINDOW_POS'
call check 'command names', words(commands), 77

/* load-1: the script registers KIRVLoadFuncs, which registers everything else. */
call check 'load-1.1 RxFuncAdd', RxFuncAdd('KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'), 0
call check 'load-1.2 KIRVLoadFuncs with an argument', incorrect("call KIRVLoadFuncs 'x'"), 40
call check 'load-1.3 not loaded by the refused call', RxFuncQuery('INIT_SESSION'), 1
call KIRVLoadFuncs
call check 'load-1.4 result of KIRVLoadFuncs', result, ''
do i = 1 to words(commands)
  call check 'load-1.5 registered:' word(commands, i), RxFuncQuery(word(commands, i)), 0
end
own = 'KIRVDropFuncs INIT_SESSION SELECT_SESSION WAIT END_SESSION'
do i = 1 to words(own)
  call check 'load-1.6 registered:' word(own, i), RxFuncQuery(word(own, i)), 0
end
/* The masked names answer like every other command: no session, so 12. */
kirvmsg = 'stale'
interpret 'r = "'X3'HBUTTON_SETPOINTER"(''a'')'
call check 'load-1.7 masked name called', r, 12
call check 'load-1.8 its message', kirvmsg, 'Session to server is not open. '

/* calls-1: argument counts outside a command's bounds are incorrect calls (40), kirvmsg is
   emptied all the same; inside the bounds, without a session, the result is 12 (an empty
   result name is an argument too); an empty local file name gives 6 before any session. */
cases = 'PUSHBUTTON_CLICK()                      40',
        'PUSHBUTTON_CLICK("a","b","c")           40',
        'PUSHBUTTON_CLICK("a","b")               12',
        'IS_MINIMIZED()                          40',
        'IS_MINIMIZED("v","w")                   40',
        'SET_FOCUS("x")                          40',
        'SET_WINDOW_POS(1,2,3,4)                 40',
        'SET_WINDOW_POS(1,2,3,4,5)               12',
        'CLASS_SET_POINTER(1,2,3,4,5,6)          12',
        'START_PROGRAM(1,2,3,4,5,6)              40',
        'SELECT_NEW_WINDOW()                     12',
        'QUERY_TITLE(,)                          40',
        'QUERY_TITLE()                           40',
        'QUERY_TITLE("")                         12',
        'QUERY_TITLE("T")                        12',
        'PUSHBUTTON_QUERY_ALL(".")               12',
        'SAVE_IMAGE("")                          6',
        'SAVE_IMAGE()                            40',
        'GET_FILE("remote")                      40'
do i = 1 to words(cases) / 2
  call = word(cases, 2 * i - 1)
  kirvmsg = 'stale'
  out = incorrect('r = 'call)
  if out = 'ok' then out = r
  call check 'calls-1.'i call, out, word(cases, 2 * i)
  if word(cases, 2 * i) = 40 then call check 'calls-1.'i 'kirvmsg emptied', kirvmsg, ''
end

/* A name that is not in the command table, registered for the routine by hand: incorrect call. */
call RxFuncAdd 'NOT_A_COMMAND', 'KIRVEXT', 'ControlFn'
kirvmsg = 'stale'
call check 'calls-2.1 name not in the table', incorrect('r = NOT_A_COMMAND()'), 40
call check 'calls-2.2 kirvmsg emptied', kirvmsg, ''
call RxFuncDrop 'NOT_A_COMMAND'

/* The routines are found under the upper-case spellings too. */
call RxFuncAdd 'UPPER_LOAD', 'KIRVEXT', 'KIRVLOADFUNCS'
call check 'calls-3.1 KIRVLOADFUNCS', incorrect("call UPPER_LOAD 'x'"), 40
call RxFuncAdd 'UPPER_CTL', 'KIRVEXT', 'CONTROLFN'
call check 'calls-3.2 CONTROLFN', incorrect('r = UPPER_CTL()'), 40
call RxFuncDrop 'UPPER_LOAD'; call RxFuncDrop 'UPPER_CTL'

/* sessions-0: no current session. */
kirvmsg = 'stale'
call check 'sessions-0.1 END_SESSION without a session', END_SESSION(), 0
call check 'sessions-0.2 kirvmsg emptied', kirvmsg, ''
call check 'sessions-0.3 END_SESSION with an argument', incorrect("r = END_SESSION('x')"), 40
T = 'old'
call check 'sessions-0.4 QUERY_TITLE without a session', QUERY_TITLE('t'), 12
call check 'sessions-0.5 its message', kirvmsg, 'Session to server is not open. '
call check 'sessions-0.6 the variable is emptied', T, ''
call check 'sessions-0.7 SELECT_SESSION()', incorrect('r = SELECT_SESSION()'), 40
kirvmsg = 'stale'
call check 'sessions-0.8 SELECT_SESSION(a,b)', incorrect('r = SELECT_SESSION("a","b")'), 40
call check 'sessions-0.9 kirvmsg emptied by it', kirvmsg, ''
call check 'sessions-0.10 SELECT_SESSION of a name not open', SELECT_SESSION('KIRV'), 8
call check 'sessions-0.11 its message', kirvmsg, 'Session to server is not open. '
/* A local file is created before anything is sent, even when there is no session. */
call check 'sessions-0.12 SAVE_IMAGE without a session', SAVE_IMAGE('img.bmp'), 12
call check 'sessions-0.13 the file exists', stream('img.bmp', 'c', 'query exists') <> '', 1
call check 'sessions-0.14 unwritable local file', SAVE_IMAGE('no/such/dir/img.bmp'), 6
call check 'sessions-0.15 its message', kirvmsg, 'Error trying to open specified file for writing.'

/* wait-1: WAIT sleeps the number of milliseconds it is given, at least 1.  The bounds leave
   room for a loaded machine; 600 ms stays apart from every 1 ms case. */
cases = '600 600 0 1 -5 1 abc 1 EMPTY 1 12xy 12'
do i = 1 to words(cases) / 2
  arg1 = word(cases, 2 * i - 1); if arg1 = 'EMPTY' then arg1 = ''
  call time 'R'
  call check 'wait-1.'i 'result', WAIT(arg1), 0
  ms = time('E') * 1000
  want = word(cases, 2 * i)
  if ms < want - 5 | ms > want + 400 then call fail 'wait-1.'i 'WAIT('arg1') took' ms 'ms'
end
call time 'R'
call WAIT
if time('E') > 0.4 then call fail 'wait-1.x WAIT without an argument took' time('E') 's'

/* drop-1: after the drop, the command names, INIT_SESSION, END_SESSION and KIRVLoadFuncs are
   gone; SELECT_SESSION, WAIT and KIRVDropFuncs stay. */
call check 'drop-1.1 KIRVDropFuncs with an argument', incorrect("call KIRVDropFuncs 'x'"), 40
call KIRVDropFuncs
do i = 1 to words(commands)
  call check 'drop-1.2 dropped:' word(commands, i), RxFuncQuery(word(commands, i)), 1
end
gone = 'INIT_SESSION END_SESSION KIRVLoadFuncs'
do i = 1 to words(gone)
  call check 'drop-1.3 dropped:' word(gone, i), RxFuncQuery(word(gone, i)), 1
end
stay = 'SELECT_SESSION WAIT KIRVDropFuncs'
do i = 1 to words(stay)
  call check 'drop-1.4 stays:' word(stay, i), RxFuncQuery(word(stay, i)), 0
end
call check 'drop-1.5 WAIT still answers', WAIT(1), 0
call check 'drop-1.6 SELECT_SESSION still answers', SELECT_SESSION('KIRV'), 8
say 'load: all checks passed'
exit 0

/* The helpers live in tests/rexxlib (called by quoted name); a check there answers what is
   wrong or '', and `must` ends the script here on a wrong answer. */
incorrect: procedure expose kirvmsg r; interpret 'incorrect'(arg(1))
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
