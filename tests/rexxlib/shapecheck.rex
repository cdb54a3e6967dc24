/* shapecheck(part, parts, tmp, bin, here): the acceptance suite's shape check, in parts so that
   the parts run side by side (tests/acceptance/shape1.rex and shape2.rex call it; tmp, bin and
   here are the script's arguments).  Every command leaves the session in step: whatever a
   command answers (its results, or a failure with its message, or 25 from a server that does
   not carry it out), the next request gets its own reply.  A reply of the wrong shape for the
   command's result kind would leave messages unread, and the handle query after it would read
   them instead of its own reply.  Commands that type, click or lock the desktop are left to
   their own scripts.  Piece K of N opens the session, starts the application, checks the K-th
   of N equal runs of the command table below and ends the session; it returns 0 when all
   passed, else 1 (after a line "FAILED ..."). */
signal on novalue
parse arg part, parts, tmp, bin, here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call check 'shape-0.1 connect', connect('KIRV'), 0
call check 'shape-0.2 start', START_PROGRAM(bin'/pmapp', here'/app.tpl --log' tmp'/app.log'), 0
call check 'shape-0.3 select', SELECT_WINDOW('Acceptance Main', 50), 0
call check 'shape-0.4 handle', QUERY_WINDOW_HANDLE('main'), 0
call check 'shape-0.5 time-out', SET_TIMEOUT(1), 0
M = '9A9B91'x
nf = '"no such thing"'

/* The call, and the codes it may answer (25: the server does not carry the command out).
   Where the command's behaviour is fixed its codes are exact. */
n = 0
n = n + 1; c.n = 'SELECT_WINDOW('nf', 1)';                ok.n = '4'
n = n + 1; c.n = 'SELECT_DIALOGWINDOW('nf', 1)';          ok.n = '4'
n = n + 1; c.n = 'TEXT_QUERY_TEXT(1, "v")';               ok.n = '0'
n = n + 1; c.n = 'TEXT_HOW_MANY("v")';                    ok.n = '0'
n = n + 1; c.n = 'SET_FOCUS()';                           ok.n = '0 5'
n = n + 1; c.n = 'PUSHBUTTON_CLICK('nf')';                ok.n = '4'
n = n + 1; c.n = 'QUERY_TITLE("v")';                      ok.n = '0'
n = n + 1; c.n = 'PUSHBUTTON_QUERY_ALL("s")';             ok.n = '0'
n = n + 1; c.n = 'ENTRYFIELD_QUERY_TEXT(99, "v")';        ok.n = '4'
n = n + 1; c.n = 'ENTRYFIELD_SET_TEXT(99, "x")';          ok.n = '4'
n = n + 1; c.n = 'ENTRYFIELD_HOW_MANY("v")';              ok.n = '0'
n = n + 1; c.n = 'MLE_QUERY_TEXT(99, "v")';               ok.n = '4'
n = n + 1; c.n = 'MLE_SET_TEXT(99, "x")';                 ok.n = '4'
n = n + 1; c.n = 'MLE_HOW_MANY("v")';                     ok.n = '0'
n = n + 1; c.n = 'MENU_QUERY_ALL('nf', "s")';             ok.n = '4 5 25'
n = n + 1; c.n = 'MENU_SELECT('nf')';                     ok.n = '4 5 25'
n = n + 1; c.n = 'LISTBOX_QUERY_COUNT(99, "v")';          ok.n = '4'
n = n + 1; c.n = 'LISTBOX_QUERY_TEXT(99, 0, "v")';        ok.n = '4'
n = n + 1; c.n = 'LISTBOX_SELECTITEM(99, "x")';           ok.n = '4'
n = n + 1; c.n = 'LISTBOX_DESELECTITEM(99, "x")';         ok.n = '4'
n = n + 1; c.n = 'LISTBOX_HOW_MANY("v")';                 ok.n = '0'
n = n + 1; c.n = 'CHECKBOX_QUERY_ALL("s")';               ok.n = '0'
n = n + 1; c.n = 'CHECKBOX_QUERY_STATE('nf', "s")';       ok.n = '4'
n = n + 1; c.n = 'CHECKBOX_CLICK('nf')';                  ok.n = '4'
n = n + 1; c.n = 'CONTAINER_QUERY_COUNT(99, "v")';        ok.n = '4'
n = n + 1; c.n = 'RADIOBUTTON_QUERY_ALL("s")';            ok.n = '0'
n = n + 1; c.n = 'RADIOBUTTON_QUERY_STATE('nf', "s")';    ok.n = '4'
n = n + 1; c.n = 'RADIOBUTTON_CLICK('nf')';               ok.n = '4'
n = n + 1; c.n = 'SPINBUTTON_HOW_MANY("v")';              ok.n = '0 25'
n = n + 1; c.n = 'SPINBUTTON_QUERY_TEXT(99, "v")';        ok.n = '4 25'
n = n + 1; c.n = 'SPINBUTTON_SPINUP(99)';                 ok.n = '4 25'
n = n + 1; c.n = 'SPINBUTTON_SPINDOWN(99)';               ok.n = '4 25'
n = n + 1; c.n = 'SPINBUTTON_QUERY_LIMITS(99, "s")';      ok.n = '4 25'
n = n + 1; c.n = 'COMBOBOX_QUERY_ALL_TEXT(99, "s")';      ok.n = '4'
n = n + 1; c.n = 'COMBOBOX_QUERY_TEXT(99, "v")';          ok.n = '4'
n = n + 1; c.n = 'COMBOBOX_SELECTITEM(99, "x")';          ok.n = '4'
n = n + 1; c.n = 'COMBOBOX_SET_TEXT(99, "x")';            ok.n = '4'
n = n + 1; c.n = '"'M'HBUTTON_SETPOINTER"('nf')';         ok.n = '4 25'
n = n + 1; c.n = '"'M'IOBUTTON_SETPOINTER"('nf')';        ok.n = '4 25'
n = n + 1; c.n = '"'M'CKBOX_SETPOINTER"('nf')';           ok.n = '4 25'
n = n + 1; c.n = 'POPUPMENU_QUERY_ALL("s")';              ok.n = '4 5 25'
n = n + 1; c.n = 'POPUPMENU_SELECT('nf')';                ok.n = '4 5 25'
n = n + 1; c.n = 'NOTEBOOK_PUSHTAB(99, "x")';             ok.n = '4'
n = n + 1; c.n = 'CONTAINER_SELECTITEM(99, "x")';         ok.n = '4'
n = n + 1; c.n = 'QUERY_WINDOW_HANDLE("v")';              ok.n = '0'
n = n + 1; c.n = 'SELECT_WINDOW_BY_HANDLE(4294967294)';   ok.n = '4'
n = n + 1; c.n = 'ENTRYFIELD_SET_FOCUS(99)';              ok.n = '4'
n = n + 1; c.n = 'SET_TIMEOUT(1)';                        ok.n = '0'
n = n + 1; c.n = 'SYSMENU_QUERY_ALL("s")';                ok.n = '0 4 5 25'
n = n + 1; c.n = 'SYSMENU_SELECT('nf')';                  ok.n = '4 5 25'
n = n + 1; c.n = 'TITLEBAR_SET_POINTER()';                ok.n = '0 4 5 25'
n = n + 1; c.n = 'MENU_QUERY_STATE('nf', "s")';           ok.n = '4 5 25'
n = n + 1; c.n = 'POPUPMENU_QUERY_STATE('nf', "s")';      ok.n = '4 5 25'
n = n + 1; c.n = 'SYSMENU_QUERY_STATE('nf', "s")';        ok.n = '4 5 25'
n = n + 1; c.n = '"'M'SE_BUTTON1_DCLICK"()';              ok.n = '25'
n = n + 1; c.n = 'QUERY_PREV_RESPONSETIME("v")';          ok.n = '0 5'
n = n + 1; c.n = 'CONTAINER_DESELECTITEM(99, "x")';       ok.n = '4'
n = n + 1; c.n = 'CONTAINER_SET_POINTER(99, "x")';        ok.n = '4'
n = n + 1; c.n = 'CLASS_SET_POINTER("NoSuchClass")';      ok.n = '4 25'
n = n + 1; c.n = 'NOTEBOOK_QUERY_TABS("s")';              ok.n = '4'
n = n + 1; c.n = 'SELECT_SUBWINDOW('nf', 1)';             ok.n = '4'
n = n + 1; c.n = 'QUERY_ALL_CONTROLS("s")';               ok.n = '0'
n = n + 1; c.n = 'SAVE_IMAGE(tmp"/image.bmp")';           ok.n = '0 25'
n = n + 1; c.n = 'GET_FILE("/no/such/file", tmp"/f")';    ok.n = '6 25'
n = n + 1; c.n = 'SET_CLIPBOARD_TEXT("shape test")';      ok.n = '0 5 25'
n = n + 1; c.n = 'QUERY_CLIPBOARD_TEXT("s")';             ok.n = '0 4 5 25'
n = n + 1; c.n = 'SELECT_NEW_WINDOW(1)';                  ok.n = '4'
n = n + 1; c.n = '"'M'_MEMU"("x", "s")';                  ok.n = '25'
n = n + 1; c.n = 'IS_MINIMIZED("v")';                     ok.n = '0'
n = n + 1; c.n = 'SET_WINDOW_POS(0, 0, 0, 0, 0)';         ok.n = '0'
n = n + 1; c.n = 'QUERY_WINDOW_POS("s")';                 ok.n = '0'

lo = (part - 1) * n % parts + 1
hi = part * n % parts
unknown = 0
do i = lo to hi
  interpret 'r = 'c.i
  if wordpos(r, ok.i) = 0 then call fail 'shape-1.'i c.i': answered' r '"'kirvmsg'", expected one of' ok.i
  if r <> 0 & kirvmsg = '' then call fail 'shape-1.'i c.i': code' r 'without a message'
  if r = 25 then unknown = unknown + 1
  h = 'none'
  call check 'shape-1.'i c.i 'then the handle query', QUERY_WINDOW_HANDLE('h') h, '0' main
end
say 'shape:' hi - lo + 1 'commands answered in step,' unknown 'of them not carried out by this server (25)'
call check 'shape-9 END_SESSION', END_SESSION(), 0
say 'shape: all checks passed'
return 0

/* The other helpers of this folder are called by quoted name; a check there answers what is
   wrong or '', and `must` ends this routine on a wrong answer, with 1 for the script to exit
   with. */
connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
