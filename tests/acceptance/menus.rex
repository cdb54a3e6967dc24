/* Menu bar, pop-up and system menus of a template application, seen through the package.
   @servers KIRV */
signal on novalue
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call check 'menus-0.1 connect', connect('KIRV'), 0
call check 'menus-0.2 start', START_PROGRAM(bin'/pmapp', here'/menus.tpl --log' tmp'/app.log'), 0
call check 'menus-0.3 select', SELECT_WINDOW('Acceptance Menus', 50), 0
notfound = 'Specified window, menuitem, or control not found. '
invalid = 'The item is invalid.'

/* Lists: the bar without a path; a pull-down by every spelling of its item; a separator is one
   zero byte on the wire, an empty value in the stem; the sixth level through five elements. */
call check 'menus-1.1 the bar', MENU_QUERY_ALL('m'), 0
call check 'menus-1.2 its items', m.0'|'m.1'|'m.2'|'m.3, '3|~File|~Edit|~Deep'
do i = 1 to 4
  path = word('File ~File Fi' "''", i)
  if path = "''" then path = ''
  call check 'menus-1.3.'i 'File as "'path'"', MENU_QUERY_ALL(path, 'f'), 0
  call check 'menus-1.4.'i 'its items', f.0'|'f.1'|'f.3, '3|~Open'||'09'x||'Ctrl+O|E~xit'
  call check 'menus-1.5.'i 'the separator', '['f.2']', '[]'
end
call check 'menus-1.6 letter case counts', MENU_QUERY_ALL('file', 'f'), 4
call check 'menus-1.7 its message', kirvmsg, notfound
call check 'menus-1.8 six levels', MENU_QUERY_ALL('Deep', 'Two', 'Three', 'Four', 'Five', 'd'), 0
call check 'menus-1.9 the sixth', d.0 d.1, '1 Six'

/* Selects: ~Open stops at the accelerator text, Open does not. */
call check 'menus-2.1 ~Open', MENU_SELECT('File', '~Open'), 4
call check 'menus-2.2 Open', MENU_SELECT('File', 'Open'), 0
call logged 'menus-2.3', 'COMMAND win=100 id=11 source=MENU'
call logged 'menus-2.4', 'LOG win=100 text="open chosen"'
call check 'menus-2.5 the response time started', QUERY_PREV_RESPONSETIME('rt'), 0
call check 'menus-2.6 no such item', MENU_SELECT('File', 'Nothing'), 4

/* A disabled item with time-out 3: looked at three times 100 ms apart and once more. */
call check 'menus-3.1 SET_TIMEOUT 3', SET_TIMEOUT(3), 0
call time 'R'
call check 'menus-3.2 disabled item', MENU_SELECT('Edit', 'Undo'), 5
ms = time('E') * 1000
call check 'menus-3.3 its message', kirvmsg, invalid
if ms < 350 | ms > 1200 then call fail 'menus-3.4 the looks took' ms 'ms'
/* An item that becomes usable 700 ms after Arm is chosen is waited for. */
call check 'menus-3.5 SET_TIMEOUT 30', SET_TIMEOUT(30), 0
call check 'menus-3.6 Arm', MENU_SELECT('Edit', 'Arm'), 0
call check 'menus-3.7 Later when it is valid', MENU_SELECT('Edit', 'Later'), 0
call logged 'menus-3.8', 'LOG win=100 text="later chosen"'

/* States: exactly four words. */
call check 'menus-4.1 Wrap', MENU_QUERY_STATE('Edit', 'Wrap', 's'), 0
call check 'menus-4.2 its state', s.0 s.1 s.2 s.3 s.4, '4 CHECKED UNHILITED ENABLED VALID'
call check 'menus-4.3 Undo', MENU_QUERY_STATE('Edit', 'Undo', 's') s.3 s.4, '0 DISABLED INVALID'
call check 'menus-4.4 no path element', MENU_QUERY_STATE('s'), 4

/* The pop-up: none yet; one that shows 700 ms after the command began is waited for; its
   disabled item is looked at once, whatever the time-out. */
call check 'menus-5.1 SET_TIMEOUT 1', SET_TIMEOUT(1), 0
call check 'menus-5.2 no pop-up', POPUPMENU_QUERY_ALL('p'), 4
call check 'menus-5.3 press', PUSHBUTTON_CLICK('Late popup'), 0
call check 'menus-5.4 SET_TIMEOUT 20', SET_TIMEOUT(20), 0
call time 'R'
call check 'menus-5.5 the late pop-up', POPUPMENU_QUERY_ALL('p'), 0
ms = time('E') * 1000
call check 'menus-5.6 its items', p.0'|'p.1'|'p.2, '2|~Copy|~Paste'
if ms < 400 | ms > 2000 then call fail 'menus-5.7 the pop-up was found after' ms 'ms'
call logged 'menus-5.8', 'MENU win=100 open=600 *'
call time 'R'
call check 'menus-5.9 disabled Paste', POPUPMENU_SELECT('Paste'), 5
ms = time('E') * 1000
if ms > 1000 then call fail 'menus-5.10 Paste was looked at for' ms 'ms'
call check 'menus-5.11 Copy', POPUPMENU_SELECT('Copy'), 0
call logged 'menus-5.12', 'LOG win=100 text="copy chosen"'
call logged 'menus-5.13', 'MENU win=100 close=600 *'
call check 'menus-5.14 SET_TIMEOUT 1', SET_TIMEOUT(1), 0
call check 'menus-5.15 the pop-up is gone', POPUPMENU_QUERY_ALL('p'), 4

/* The system menu: its pull-down, states by the frame's, Close closes the window. */
call check 'menus-6.1 SYSMENU_QUERY_ALL', SYSMENU_QUERY_ALL('y'), 0
call check 'menus-6.2 its items', y.0 y.1, '9 ~Restore'||'09'x||'Alt+F5'
call check 'menus-6.3 Restore', SYSMENU_QUERY_STATE('Restore', 's') s.3 s.4, '0 DISABLED INVALID'
call check 'menus-6.4 Maximize', SYSMENU_SELECT('Maximize'), 0
call logged 'menus-6.5', 'SYSCOMMAND win=100 id=32771 source=MENU'
call logged 'menus-6.6', 'MAXIMIZE win=100 *'
call check 'menus-6.7 Restore now', SYSMENU_QUERY_STATE('Restore', 's') s.3 s.4, '0 ENABLED VALID'
call check 'menus-6.8 Close', SYSMENU_SELECT('Close'), 0
call logged 'menus-6.9', 'CLOSE win=100 *'
call check 'menus-9 END_SESSION', END_SESSION(), 0
say 'menus: all checks passed'
exit 0

/* The helpers live in tests/rexxlib (called by quoted name); a check there answers what is
   wrong or '', and `must` ends the script here on a wrong answer. */
connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
logged: call must 'logged'(tmp'/app.log', arg(1), arg(2)); return
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
