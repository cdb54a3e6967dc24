/* How command functions become requests, and replies become results, kirvmsg, variables,
   stems and local files.  fake: KIRV */
signal on novalue
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call check 'marshal-0 connect', connect(), 0
X3 = '9A9B91'x

/* marshal-1: the request a call sends.  The stand-in server describes what it received: the
   command number, the argument count, and the arguments in hex. */
n = 0
n = n + 1; c.n = 'PUSHBUTTON_CLICK("OK")';       w.n = 'C=6 N=1 A=4F4B'
n = n + 1; c.n = 'PUSHBUTTON_CLICK("OK",2)';     w.n = 'C=6 N=2 A=4F4B,32'
n = n + 1; c.n = 'PUSHBUTTON_CLICK("OK","")';    w.n = 'C=6 N=2 A=4F4B,'
n = n + 1; c.n = 'START_PROGRAM("p",,"d")';      w.n = 'C=0 N=3 A=70,,64'
n = n + 1; c.n = 'SET_FOCUS()';                  w.n = 'C=5 N=0 A='
n = n + 1; c.n = 'SET_WINDOW_POS(1,-2,3,4,5)';   w.n = 'C=75 N=5 A=31,2D32,33,34,35'
n = n + 1; c.n = 'SELECT_NEW_WINDOW()';          w.n = 'C=72 N=0 A='
n = n + 1; c.n = '"'X3'HBUTTON_SETPOINTER"("a")'; w.n = 'C=39 N=1 A=61'
n = n + 1; c.n = '"'X3'_MEMU"("a","s")';         w.n = 'C=73 N=1 A=61'
n = n + 1; c.n = 'QUERY_TITLE("T")';             w.n = 'C=7 N=0 A='
n = n + 1; c.n = 'LISTBOX_QUERY_TEXT(1,"","T")'; w.n = 'C=18 N=2 A=31,'
n = n + 1; c.n = 'GET_FILE("rem","f")';          w.n = 'C=67 N=1 A=72656D'
do i = 1 to n
  interpret 'r = 'c.i
  call check 'marshal-1.'i c.i 'result', r, 0
  call check 'marshal-1.'i c.i 'request', last(), w.i
end
/* An argument longer than the server keeps is sent whole; the server keeps its first 255
   bytes, and the rest of it is not taken for the next argument or request. */
call check 'marshal-1.19 long argument', CHECKBOX_QUERY_STATE(copies('x', 300), 'S'), 0
call check 'marshal-1.19 as received', s.0 s.1 s.2, '2 24' copies('x', 255)
call check 'marshal-1.19 sent whole', PUSHBUTTON_CLICK(copies('y', 1000), 'z'), 0
call check 'marshal-1.19 lengths on the wire', TEXT_QUERY_TEXT('!lengths', 'T') T, '0 1000,1'
call check 'marshal-1.19 next request in step', last(), 'C=3 N=1 A=' || c2x('!lengths')
/* One longer than the transport's largest message is cut to it, so it still goes out. */
call check 'marshal-1.19 huge argument', PUSHBUTTON_CLICK(copies('y', 1100000)), 0
call check 'marshal-1.19 cut to 1 MiB', TEXT_QUERY_TEXT('!lengths', 'T') T, '0 1048576'
/* An incorrect call sends nothing: the previous request is still the last one. */
call check 'marshal-1.20 setup', PUSHBUTTON_CLICK('before'), 0
call check 'marshal-1.21 incorrect call', incorrect('r = PUSHBUTTON_CLICK(1,2,3)'), 40
call check 'marshal-1.22 nothing was sent', last(), 'C=6 N=1 A=' || c2x('before')
/* So does a local file that cannot be created. */
call check 'marshal-1.23 SAVE_IMAGE into no/such/dir', SAVE_IMAGE('no/such/dir/x.bmp'), 6
call check 'marshal-1.24 nothing was sent', last(), 'C=3 N=1 A=' || c2x('!last')

/* marshal-2: values into variables. */
T = 'old'
call check 'marshal-2.1 QUERY_TITLE', QUERY_TITLE('t'), 0
call check 'marshal-2.2 T set by symbolic name', T, 'C=7 N=0 A='
call check 'marshal-2.3 empty value', TEXT_QUERY_TEXT('!value', 'T'), 0
call check 'marshal-2.4 T is empty', T, ''
call check 'marshal-2.5 one character', TEXT_QUERY_TEXT('!value x', 'T'), 0
call check 'marshal-2.6 T', T, 'x'
call check 'marshal-2.7 failure', TEXT_QUERY_TEXT('!code 4 Not there', 'T'), 4
call check 'marshal-2.8 kirvmsg', kirvmsg, 'Not there'
call check 'marshal-2.9 a failure leaves T empty', T, ''
/* A value longer than one read keeps its start; the rest is not the next reply. */
call check 'marshal-2.10 long value', TEXT_QUERY_TEXT('!bigvalue', 'T'), 0
call check 'marshal-2.11 its start', T, left(copies('0123456789', 30), 256)
call check 'marshal-2.12 still in step', QUERY_TITLE('T'), 0
call check 'marshal-2.13 T', T, 'C=7 N=0 A='
call check 'marshal-2.14 compound variable', QUERY_TITLE('v.x'), 0
call check 'marshal-2.15 V.X', v.x, 'C=7 N=0 A='

/* marshal-3: lists into stems. */
call check 'marshal-3.1 CHECKBOX_QUERY_STATE', CHECKBOX_QUERY_STATE('!list 2 CHECKED ENABLED', 's'), 0
call check 'marshal-3.2 S.0', s.0, 2
call check 'marshal-3.3 S.1', s.1, 'CHECKED'
call check 'marshal-3.4 S.2', s.2, 'ENABLED'
call check 'marshal-3.5 count 007', CHECKBOX_QUERY_STATE('!list 007 a b c d e f g', 'S'), 0
call check 'marshal-3.6 S.0 without leading zeros', s.0, '7'
call check 'marshal-3.7 S.1 .. S.7', s.1 s.2 s.3 s.4 s.5 s.6 s.7, 'a b c d e f g'
call check 'marshal-3.8 count 0', CHECKBOX_QUERY_STATE('!list 0', 'S'), 0
call check 'marshal-3.9 S.0', s.0, 0
call check 'marshal-3.10 items of earlier calls stay', s.1 s.7, 'a g'
call check 'marshal-3.11 stem named with a dot', CHECKBOX_QUERY_STATE('!list 1 one', 'q.'), 0
call check 'marshal-3.12 Q.0 Q.1', q.0 q.1, '1 one'
call check 'marshal-3.13 default list', PUSHBUTTON_QUERY_ALL('list'), 0
call check 'marshal-3.14 LIST.', list.0 list.1, '1 8'
call check 'marshal-3.15 failure', CHECKBOX_QUERY_STATE('!code 4 gone', 'S'), 4
call check 'marshal-3.16 S.0 emptied', s.0, ''
call check 'marshal-3.17 S.1 untouched', s.1, 'a'
/* The longest stem name that fits the name buffer with any index; one more is a given name
   like any other: the call is made and returns its code, but nothing can be set. */
call check 'marshal-3.18 stem of 244 characters', PUSHBUTTON_QUERY_ALL(copies('z', 244)), 0
call check 'marshal-3.19 stem of 245 characters', CHECKBOX_QUERY_STATE('!list 2 a b', copies('w', 245)), 0
call check 'marshal-3.19a nothing set', symbol(copies('w', 245)'.0') symbol(copies('w', 245)'.1'), 'LIT LIT'
call check 'marshal-3.19b in step afterwards', TEXT_QUERY_TEXT('!value ok', 'T') T, '0 ok'
call check 'marshal-3.20 variable of 255 characters', QUERY_TITLE(copies('y', 255)), 0
call check 'marshal-3.21 variable of 256 characters', TEXT_QUERY_TEXT('!code 4 gone', copies('v', 256)), 4
call check 'marshal-3.21a its message', kirvmsg, 'gone'
call check 'marshal-3.21b variable of 256 characters', QUERY_TITLE(copies('v', 256)), 0
call check 'marshal-3.21c the request was made', last(), 'C=7 N=0 A='
call check 'marshal-3.21d nothing set', symbol(copies('v', 256)), 'LIT'
/* An empty result name is a given argument, not an omitted one: the call is made and returns
   its code; a variable with an empty name cannot be set, so nothing is set. An omitted last
   argument stays an incorrect call. A local file with an empty name cannot be created: "6"
   without contacting the server. */
call check 'marshal-3.22 QUERY_TITLE empty name', QUERY_TITLE(''), 0
call check 'marshal-3.23 the request was made', last(), 'C=7 N=0 A='
call check 'marshal-3.24 PUSHBUTTON_QUERY_ALL empty name', PUSHBUTTON_QUERY_ALL(''), 0
call check 'marshal-3.25 the request was made', last(), 'C=8 N=0 A='
call check 'marshal-3.26 a stem named "."', CHECKBOX_QUERY_STATE('!list 2 a b', '.'), 0
call check 'marshal-3.27 in step afterwards', TEXT_QUERY_TEXT('!value ok', 'T') T, '0 ok'
call check 'marshal-3.28 failure code of an empty name', TEXT_QUERY_TEXT('!code 4 gone', ''), 4
call check 'marshal-3.29 its message', kirvmsg, 'gone'
call check 'marshal-3.30 omitted name', incorrect('r = TEXT_QUERY_TEXT("x",)'), 40
call check 'marshal-3.31 request before SAVE_IMAGE', TEXT_QUERY_TEXT('!value before', 'T'), 0
call check 'marshal-3.32 SAVE_IMAGE empty file', SAVE_IMAGE(''), 6
call check 'marshal-3.33 its message', kirvmsg, 'Error trying to open specified file for writing.'
call check 'marshal-3.34 GET_FILE empty file', GET_FILE('x', ''), 6
call check 'marshal-3.35 nothing was sent', last(), 'C=3 N=1 A=2176616C7565206265666F7265'

/* marshal-4: replies with failure codes and messages. */
call check 'marshal-4.1 long message', PUSHBUTTON_CLICK('!long'), 5
call check 'marshal-4.2 kirvmsg keeps 99 bytes', kirvmsg, left(copies(xrange('A', 'Z'), 6), 99)
call check 'marshal-4.3 code as sent', PUSHBUTTON_CLICK('!code 007 seven'), '007'
call check 'marshal-4.4 kirvmsg', kirvmsg, 'seven'
/* A code whose text is empty arrives with the one byte 0x00, which is the empty text. */
call check 'marshal-4.41 code without a text', PUSHBUTTON_CLICK('!code 5'), 5
call check 'marshal-4.42 kirvmsg is empty', c2x(kirvmsg), ''
call check 'marshal-4.5 success clears kirvmsg', PUSHBUTTON_CLICK('x'), 0
call check 'marshal-4.6 kirvmsg', kirvmsg, ''

/* marshal-5: bulk data into local files, which hold exactly the bytes received. */
call charout 'f10', copies('old', 700); call stream 'f10', 'c', 'close'
call check 'marshal-5.1 10 bytes', GET_FILE('!bulk 10', 'f10'), 0
call check 'marshal-5.2 the file', content('f10'), '0123456789'
call check 'marshal-5.3 empty file', GET_FILE('!bulk 0', 'f0'), 0
call check 'marshal-5.4 size 0', content('f0'), ''
call check 'marshal-5.6 1001 bytes in one message', GET_FILE('!bulkbig', 'big'), 0
call check 'marshal-5.7 the file', content('big'), left(copies('0123456789', 101), 1001)
call check 'marshal-5.8 5000 bytes', GET_FILE('!bulk 5000', 'f5000'), 0
call check 'marshal-5.9 the file', content('f5000'), left(copies('0123456789', 500), 5000)
call check 'marshal-5.10 data that starts like the end marker', GET_FILE('!bulkmarker', 'm'), 0
call check 'marshal-5.11 is data', content('m'), '#!K|I$_R((V###tail'
call check 'marshal-5.12 still in step', QUERY_TITLE('T'), 0
call check 'marshal-5.13 T', T, 'C=7 N=0 A='
msg = 'Error trying to open specified file for reading.'
call check 'marshal-5.14 remote file missing', GET_FILE('!code 6' msg, 'nf'), 6
call check 'marshal-5.15 kirvmsg', kirvmsg, msg
call check 'marshal-5.16 local file created, empty', content('nf'), ''
call check 'marshal-5.17 default bulk', GET_FILE('abc', 'd'), 0
call check 'marshal-5.18 the file', content('d'), 'C=67 N=1 A=616263'

/* marshal-6: a session that breaks in the middle of a reply gives 20, and the next command 12. */
call check 'marshal-6.1 break in bulk data', GET_FILE('!bulkbreak', 'brk'), 20
call check 'marshal-6.2 kirvmsg', kirvmsg, ''
call check 'marshal-6.3 the bytes that came', content('brk'), '0123456789'
call check 'marshal-6.4 next command', QUERY_TITLE('T'), 12
call check 'marshal-6.5 reconnect', connect(), 0
call check 'marshal-6.6 break in a list', CHECKBOX_QUERY_STATE('!listbreak', 'S'), 20
call check 'marshal-6.7 the items that came; S.0 counts them', s.0 s.1 s.2, '2 one two'
call check 'marshal-6.8 reconnect', connect(), 0
call check 'marshal-6.8a break after a huge count', CHECKBOX_QUERY_STATE('!listbreak 4294967295', 'B'), 20
call check 'marshal-6.8b B.0 is what was stored', b.0 b.1 b.2, '2 one two'
call check 'marshal-6.8c reconnect', connect(), 0
call check 'marshal-6.9 no reply at all', PUSHBUTTON_CLICK('!drop'), 20
call check 'marshal-6.10 kirvmsg', kirvmsg, ''
call check 'marshal-6.11 next command', PUSHBUTTON_CLICK('x'), 12
call check 'marshal-6.12 its message', kirvmsg, 'Session to server is not open. '
/* The reply deadline (DACOMM_REPLY_TIMEOUT_MS, read when the session opens): a server that
   stops answering gives 20 once it runs out, instead of a script that waits for ever. */
call value 'DACOMM_REPLY_TIMEOUT_MS', 400, 'ENVIRONMENT'
call check 'marshal-6.13 reconnect with a deadline', connect(), 0
call time 'R'
call check 'marshal-6.14 a server that stays silent', PUSHBUTTON_CLICK('!silent'), 20
waited = time('E')
call check 'marshal-6.15 after the deadline', waited >= 0.35 & waited < 3, 1
call check 'marshal-6.16 next command', PUSHBUTTON_CLICK('x'), 12
call value 'DACOMM_REPLY_TIMEOUT_MS', '', 'ENVIRONMENT'
/* marshal-7: every row of the command table as a script sees it: its number, its bounds and
   its result kind ('~' stands for the bytes 9A9B91).  Called with its most arguments it sends
   its row number and as many arguments as its kind sends; one fewer than its least and one
   more than its most are incorrect calls. */
call check 'marshal-7 reconnect', connect(), 0
rows = ,
  'START_PROGRAM 1 5 0' ,
  'SELECT_WINDOW 1 3 0' ,
  'SELECT_DIALOGWINDOW 1 2 0' ,
  'TEXT_QUERY_TEXT 2 2 1' ,
  'TEXT_HOW_MANY 1 1 1' ,
  'SET_FOCUS 0 0 0' ,
  'PUSHBUTTON_CLICK 1 2 0' ,
  'QUERY_TITLE 1 1 1' ,
  'PUSHBUTTON_QUERY_ALL 1 1 2' ,
  'ENTRYFIELD_QUERY_TEXT 2 2 1' ,
  'ENTRYFIELD_SET_TEXT 2 2 0' ,
  'ENTRYFIELD_HOW_MANY 1 1 1' ,
  'MLE_QUERY_TEXT 2 2 1' ,
  'MLE_SET_TEXT 2 2 0' ,
  'MLE_HOW_MANY 1 1 1' ,
  'MENU_QUERY_ALL 1 6 2' ,
  'MENU_SELECT 1 5 0' ,
  'LISTBOX_QUERY_COUNT 2 2 1' ,
  'LISTBOX_QUERY_TEXT 3 3 1' ,
  'LISTBOX_SELECTITEM 2 2 0' ,
  'LISTBOX_DESELECTITEM 2 2 0' ,
  'LISTBOX_HOW_MANY 1 1 1' ,
  'KEYBOARD 1 2 0' ,
  'CHECKBOX_QUERY_ALL 1 1 2' ,
  'CHECKBOX_QUERY_STATE 2 2 2' ,
  'CHECKBOX_CLICK 1 2 0' ,
  'CONTAINER_QUERY_COUNT 2 2 1' ,
  'RADIOBUTTON_QUERY_ALL 1 1 2' ,
  'RADIOBUTTON_QUERY_STATE 2 2 2' ,
  'RADIOBUTTON_CLICK 1 2 0' ,
  'SPINBUTTON_HOW_MANY 1 1 1' ,
  'SPINBUTTON_QUERY_TEXT 2 2 1' ,
  'SPINBUTTON_SPINUP 1 1 0' ,
  'SPINBUTTON_SPINDOWN 1 1 0' ,
  'SPINBUTTON_QUERY_LIMITS 2 2 2' ,
  'COMBOBOX_QUERY_ALL_TEXT 2 2 2' ,
  'COMBOBOX_QUERY_TEXT 2 2 1' ,
  'COMBOBOX_SELECTITEM 2 2 0' ,
  'COMBOBOX_SET_TEXT 2 2 0' ,
  '~HBUTTON_SETPOINTER 1 1 0' ,
  '~IOBUTTON_SETPOINTER 1 1 0' ,
  '~CKBOX_SETPOINTER 1 1 0' ,
  'POPUPMENU_QUERY_ALL 1 6 2' ,
  'POPUPMENU_SELECT 1 5 0' ,
  'NOTEBOOK_PUSHTAB 2 2 0' ,
  'CONTAINER_SELECTITEM 2 2 0' ,
  'QUERY_WINDOW_HANDLE 1 1 1' ,
  'SELECT_WINDOW_BY_HANDLE 1 1 0' ,
  'ENTRYFIELD_SET_FOCUS 1 1 0' ,
  'SET_TIMEOUT 1 1 0' ,
  'SYSMENU_QUERY_ALL 1 4 2' ,
  'SYSMENU_SELECT 1 3 0' ,
  'TITLEBAR_SET_POINTER 0 0 0' ,
  'MENU_QUERY_STATE 1 5 2' ,
  'POPUPMENU_QUERY_STATE 1 4 2' ,
  'SYSMENU_QUERY_STATE 1 4 2' ,
  '~SE_BUTTON1_DCLICK 0 0 0' ,
  'QUERY_PREV_RESPONSETIME 1 1 1' ,
  'CONTAINER_DESELECTITEM 2 2 0' ,
  'FRAME_SET_POINTER 1 5 0' ,
  'CONTAINER_SET_POINTER 2 2 0' ,
  'MOUSE 2 3 0' ,
  'CLASS_SET_POINTER 1 6 0' ,
  'NOTEBOOK_QUERY_TABS 1 2 2' ,
  'SELECT_SUBWINDOW 1 3 0' ,
  'QUERY_ALL_CONTROLS 1 1 2' ,
  'SAVE_IMAGE 1 1 3' ,
  'GET_FILE 2 2 3' ,
  'QUERY_CLIPBOARD_TEXT 1 1 2' ,
  'SET_CLIPBOARD_TEXT 1 1 0' ,
  'DESKTOP_LOCK 0 0 0' ,
  'DESKTOP_UNLOCK 1 1 0' ,
  'SELECT_NEW_WINDOW 0 2 0' ,
  '~_MEMU 1 2 2' ,
  'IS_MINIMIZED 1 1 1' ,
  'SET_WINDOW_POS 5 5 0' ,
  'QUERY_WINDOW_POS 1 1 2'
do i = 1 to words(rows) / 4
  parse value subword(rows, 4 * i - 3, 4) with fn min max kind
  no = i - 1
  if left(fn, 1) = '~' then fn = '9A9B91'x || substr(fn, 2)
  args = ''
  do a = 1 to max
    if a = max & kind = 3 then args = args',"file'no'"'
    else if a = max & kind <> 0 then args = args',"var'no'"'
    else args = args',"a'a'"'
  end
  args = substr(args, 2)
  sent = max - (kind <> 0)
  want = 'C='no 'N='sent 'A='
  do a = 1 to sent; want = want || c2x('a'a)','; end
  if sent > 0 then want = left(want, length(want) - 1)
  interpret 'r = "'fn'"('args')'
  if kind = 0 then call check 'marshal-7.'no 'result', r, 0
  call check 'marshal-7.'no 'request', last(), want
  if kind = 3 then call check 'marshal-7.'no 'file', content('file'no), want
  if kind = 1 then call check 'marshal-7.'no 'variable', value('VAR'no), want
  if kind = 2 then call check 'marshal-7.'no 'stem', value('VAR'no'.0') value('VAR'no'.1'), sent + 1 no
  more = args',"x"'
  call check 'marshal-7.'no 'one too many', incorrect('r = "'fn'"('more')'), 40
  if min > 0 then do
    fewer = ''
    do a = 1 to min - 1; fewer = fewer',"a'a'"'; end
    call check 'marshal-7.'no 'one too few', incorrect('r = "'fn'"('substr(fewer, 2)')'), 40
  end
end

say 'marshal: all checks passed'
exit 0

/* The description of the previous request on the current session. */
last: procedure expose kirvmsg
  r = TEXT_QUERY_TEXT('!last', 'v')
  if r <> 0 then return 'error' r kirvmsg
  return v

/* The bytes of a local file. */
content: procedure
  parse arg f
  size = stream(f, 'c', 'query size')
  if size = '' then return '(no file)'
  if size = 0 then return ''
  data = charin(f, 1, size)
  call stream f, 'c', 'close'
  return data

/* The helpers live in tests/rexxlib (called by quoted name); a check there answers what is
   wrong or '', and `must` ends the script here on a wrong answer. */
connect: procedure expose kirvmsg kirvver.; interpret 'connect'(100)
incorrect: procedure expose kirvmsg r; interpret 'incorrect'(arg(1))
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
