/* List boxes and combo boxes of the text application.
   @servers KIRV */
signal on novalue
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call check 'lists-0.1 connect', connect('KIRV'), 0
call check 'lists-0.2 start', START_PROGRAM(bin'/pmapp', here'/texts.tpl --log' tmp'/app.log'), 0
call check 'lists-0.3 select', SELECT_WINDOW('Acceptance Texts', 50), 0
outofrange = 'Selection failed. Probably item number is out of range.'

/* List boxes: counted from 1, their items from 0. */
call check 'lists-1.1 LISTBOX_HOW_MANY', LISTBOX_HOW_MANY('n') n, '0 2'
call check 'lists-1.2 items', LISTBOX_QUERY_COUNT(1, 'n') n, '0 3'
call check 'lists-1.3 item 0', LISTBOX_QUERY_TEXT(1, 0, 't') t, '0 Apple'
call check 'lists-1.4 item 2', LISTBOX_QUERY_TEXT(1, 2, 't') t, '0 Cherry'
call check 'lists-1.5 item 3 of 3', LISTBOX_QUERY_TEXT(1, 3, 't'), 6
call check 'lists-1.6 its message', kirvmsg, outofrange
call check 'lists-1.7 no third list box', LISTBOX_QUERY_COUNT(3, 'n'), 4

/* Selecting: the single-selection box cannot deselect; the multiple one can. */
call check 'lists-2.1 select', LISTBOX_SELECTITEM(1, 1), 0
call logged 'lists-2.2', 'SELECT win=100 id=30 item=1'
call logged 'lists-2.3 the focus follows', 'FOCUS win=100 id=30 *'
call check 'lists-2.4 out of range', LISTBOX_SELECTITEM(1, 3), 6
call check 'lists-2.5 deselect in a single-selection box', LISTBOX_DESELECTITEM(1, 1), 5
call check 'lists-2.6 its message', kirvmsg, 'The listbox is not multiple selection.'
call check 'lists-2.7 select in the multiple one', LISTBOX_SELECTITEM(2, 2), 0
call logged 'lists-2.8', 'SELECT win=100 id=31 item=2'
call check 'lists-2.9 deselect it', LISTBOX_DESELECTITEM(2, 2), 0
call logged 'lists-2.10', 'SELECT win=100 id=31 item=-1'

/* Combo boxes. */
call check 'lists-3.1 all items', COMBOBOX_QUERY_ALL_TEXT(1, 'c'), 0
call check 'lists-3.2 the list', c.0'|'c.1'|'c.2'|'c.3, '3|Red|Green|Greenish'
call check 'lists-3.3 select by index', COMBOBOX_SELECTITEM(1, 2), 0
call check 'lists-3.4 shown', COMBOBOX_QUERY_TEXT(1, 't') t, '0 Greenish'
call logged 'lists-3.5', 'SELECT win=100 id=40 item=2'
call check 'lists-3.6 index = count', COMBOBOX_SELECTITEM(1, 3), 6
call check 'lists-3.7 by the beginning', COMBOBOX_SET_TEXT(1, 'Gre'), 0
call check 'lists-3.8 the first that begins so', COMBOBOX_QUERY_TEXT(1, 't') t, '0 Green'
call check 'lists-3.9 case counts', COMBOBOX_SET_TEXT(1, 'red'), 5
call check 'lists-3.10 its message', kirvmsg, 'The text does not match one of the items.'
call check 'lists-3.11 the empty text', COMBOBOX_SET_TEXT(1, ''), 0
call check 'lists-3.12 item 0', COMBOBOX_QUERY_TEXT(1, 't') t, '0 Red'
call check 'lists-3.13 no second combo box', COMBOBOX_QUERY_ALL_TEXT(2, 'c') c.0, '4 '
call check 'lists-9 END_SESSION', END_SESSION(), 0
say 'lists: all checks passed'
exit 0

/* The helpers live in tests/rexxlib (called by quoted name); a check there answers what is
   wrong or '', and `must` ends the script here on a wrong answer. */
connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
logged: call must 'logged'(tmp'/app.log', arg(1), arg(2)); return
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
