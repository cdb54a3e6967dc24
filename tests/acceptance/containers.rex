/* Containers and notebooks of the template application: records by number, "#LAST" and text,
   the pointer put on a record (scrolling it into view), tabs listed and pushed, and only the
   controls of the page on top found.  @servers KIRV */
signal on novalue
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call check 'containers-0.1 connect', connect('KIRV'), 0
call check 'containers-0.2 start', START_PROGRAM(bin'/pmapp', here'/containers.tpl --log' tmp'/app.log'), 0
call check 'containers-0.3 select', SELECT_WINDOW('Acceptance Containers', 50), 0
notfound = 'Specified window, menuitem, or control not found. '
noobject = 'No matching object found.'

/* Counting. */
call check 'containers-1.1 count', CONTAINER_QUERY_COUNT(1, 'n') n, '0 4'
call check 'containers-1.2 second', CONTAINER_QUERY_COUNT(2, 'n') n, '0 2'
call check 'containers-1.3 no third', CONTAINER_QUERY_COUNT(3, 'n'), 4
call check 'containers-1.4 its message', kirvmsg, notfound

/* Selecting: each selection is a SELECT line of the event log. */
n = 0
n = n + 1; d.n = '#2';     item.n = 1
n = n + 1; d.n = '#LAST';  item.n = 3
n = n + 1; d.n = '#0';     item.n = 0
n = n + 1; d.n = 'Gam';    item.n = 3
n = n + 1; d.n = '#hash';  item.n = 0    /* "#" and no number: the first record */
n = n + 1; d.n = '#3';     item.n = 2    /* the "#" record, by its number */
do i = 1 to n
  call check 'containers-2.'i d.i, CONTAINER_SELECTITEM(1, d.i), 0
  call logged 'containers-2.'i'.log', 'SELECT win=100 id=201 item='item.i
end
call check 'containers-2.7 one beyond the count', CONTAINER_SELECTITEM(1, '#5'), 5
call check 'containers-2.8 its message', kirvmsg, noobject
call check 'containers-2.9 case counts', CONTAINER_SELECTITEM(1, 'alpha'), 5
call check 'containers-2.10 deselect', CONTAINER_DESELECTITEM(1, '#3'), 0
call logged 'containers-2.11', 'SELECT win=100 id=201 item=-1'
call check 'containers-2.12 deselect again', CONTAINER_DESELECTITEM(1, '#3'), 0

/* The pointer on a record: the second record of the text view ends 25 units right of the
   container's edge and is scrolled into view (where the pointer lands is checked by the
   server's integration tests, which read the pointer position). */
call check 'containers-3.1 pointer', CONTAINER_SET_POINTER(2, 'twenty'), 0
call check 'containers-3.2 not found', CONTAINER_SET_POINTER(2, 'long'), 5
call check 'containers-3.3 its message', kirvmsg, noobject

/* Notebooks. */
call check 'containers-4.1 tabs', NOTEBOOK_QUERY_TABS(1, 't'), 0
call check 'containers-4.2 the list', t.0'|'t.1'|'t.2'|'t.3'|', '3|~General|~Advanced||'
call check 'containers-4.3 the first page is on top', PUSHBUTTON_CLICK('General OK'), 0
call logged 'containers-4.4', 'LOG win=400 text="general"'
call check 'containers-4.5 other pages are not searched', PUSHBUTTON_CLICK('Advanced OK'), 4
call check 'containers-4.6 push without the tilde', NOTEBOOK_PUSHTAB(1, 'Advanced'), 0
call logged 'containers-4.7', 'PAGE win=100 id=301 page=1'
call check 'containers-4.8 now found', PUSHBUTTON_CLICK('Advanced OK'), 0
call logged 'containers-4.9', 'LOG win=401 text="advanced"'
call check 'containers-4.10 and the first is not', PUSHBUTTON_CLICK('General OK'), 4
call check 'containers-4.11 one tilde: a prefix', NOTEBOOK_PUSHTAB(1, '~Gen'), 0
call logged 'containers-4.12', 'PAGE win=100 id=301 page=0'
call check 'containers-4.13 no such tab', NOTEBOOK_PUSHTAB(1, 'Expert'), 5
call check 'containers-4.14 its message', kirvmsg, 'Tab not found.'
call check 'containers-4.15 stem name only', NOTEBOOK_QUERY_TABS('t'), 4
call check 'containers-9 END_SESSION', END_SESSION(), 0
say 'containers: all checks passed'
exit 0

/* The helpers live in tests/rexxlib (called by quoted name); a check there answers what is
   wrong or '', and `must` ends the script here on a wrong answer. */
connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
logged: call must 'logged'(tmp'/app.log', arg(1), arg(2)); return
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
