/* Entry fields and multi-line edits of the text application.
   @servers KIRV */
signal on novalue
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call check 'entry-0.1 connect', connect('KIRV'), 0
call check 'entry-0.2 start', START_PROGRAM(bin'/pmapp', here'/texts.tpl --log' tmp'/app.log'), 0
call check 'entry-0.3 select', SELECT_WINDOW('Acceptance Texts', 50), 0
notfound = 'Specified window, menuitem, or control not found. '

/* Counting and reading: the combo box's entry field is a field too; MLEs are apart. */
call check 'entry-1.1 ENTRYFIELD_HOW_MANY', ENTRYFIELD_HOW_MANY('n') n, '0 3'
call check 'entry-1.2 MLE_HOW_MANY', MLE_HOW_MANY('n') n, '0 1'
call check 'entry-1.3 first field', ENTRYFIELD_QUERY_TEXT(1, 't') t, '0 first'
call check 'entry-1.4 the disabled one', ENTRYFIELD_QUERY_TEXT(2, 't') t, '0 locked'
call check 'entry-1.5 the combo box field, empty', ENTRYFIELD_QUERY_TEXT(3, 't') length(t), '0 0'
call check 'entry-1.6 no fourth', ENTRYFIELD_QUERY_TEXT(4, 't'), 4
call check 'entry-1.7 its message', kirvmsg, notfound
call check 'entry-1.8 not a number', ENTRYFIELD_QUERY_TEXT('one', 't'), 4
call check 'entry-1.9 the MLE keeps its line ends', MLE_QUERY_TEXT(1, 't') t, '0 one'||'0d0a'x||'two'

/* Setting: the whole text replaced; a disabled field is refused and keeps its text. */
call check 'entry-2.1 set', ENTRYFIELD_SET_TEXT(1, 'hello there'), 0
call logged 'entry-2.2', 'TEXT win=100 id=10 text="hello there"'
call check 'entry-2.3 read back', ENTRYFIELD_QUERY_TEXT(1, 't') t, '0 hello there'
call check 'entry-2.4 the field cuts to its limit', ENTRYFIELD_SET_TEXT(1, copies('ab', 30)), 0
call check 'entry-2.5 32 characters', ENTRYFIELD_QUERY_TEXT(1, 't') t, '0' copies('ab', 16)
call check 'entry-2.6 empty', ENTRYFIELD_SET_TEXT(1, ''), 0
call check 'entry-2.7 read as empty', ENTRYFIELD_QUERY_TEXT(1, 't') length(t), '0 0'
call check 'entry-2.8 disabled', ENTRYFIELD_SET_TEXT(2, 'no'), 6
call check 'entry-2.9 its message', kirvmsg, 'The field is not enabled.'
call check 'entry-2.10 unchanged', ENTRYFIELD_QUERY_TEXT(2, 't') t, '0 locked'
call check 'entry-2.11 the combo box through its field', ENTRYFIELD_SET_TEXT(3, 'Blue'), 0
call check 'entry-2.12 shows it', COMBOBOX_QUERY_TEXT(1, 't') t, '0 Blue'
lines = 'first'||'0a'x||'second'||'0d0a'x||'third'
call check 'entry-2.13 MLE', MLE_SET_TEXT(1, lines), 0
call check 'entry-2.14 read back whole', MLE_QUERY_TEXT(1, 't') (t == lines), '0 1'
call logged 'entry-2.15', 'TEXT win=100 id=20 text="first\nsecond\r\nthird"'
call check 'entry-2.16 no second MLE', MLE_SET_TEXT(2, 'x'), 4

/* Focus: a disabled field gets it too. */
call check 'entry-3.1 focus', ENTRYFIELD_SET_FOCUS(2), 0
call logged 'entry-3.2', 'FOCUS win=100 id=11 *'
call check 'entry-3.3 no such field', ENTRYFIELD_SET_FOCUS(0), 4
call check 'entry-9 END_SESSION', END_SESSION(), 0
say 'entry: all checks passed'
exit 0

/* The helpers live in tests/rexxlib (called by quoted name); a check there answers what is
   wrong or '', and `must` ends the script here on a wrong answer. */
connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
logged: call must 'logged'(tmp'/app.log', arg(1), arg(2)); return
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
