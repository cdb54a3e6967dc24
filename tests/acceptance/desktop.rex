/* The clipboard and the desktop lock, as a script writer uses them.
   @servers KIRV
   @desktop --lock-password-file TMP/lock.pw */
signal on novalue
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call check 'desktop-0.1 connect', connect('KIRV'), 0
cr = '0d'x; lf = '0a'x

/* The clipboard, before any text and after. */
call check 'desktop-1.1 no text yet', QUERY_CLIPBOARD_TEXT('c'), 4
call check 'desktop-1.2 its message', kirvmsg, 'No clipboard text data found.'
call check 'desktop-1.3 set', SET_CLIPBOARD_TEXT('a'cr||lf'b'), 0
call check 'desktop-1.4 two lines', QUERY_CLIPBOARD_TEXT('c'), 0
call check 'desktop-1.5 the lines', c.0'|'c.1'|'c.2, '2|a'cr'|b'
call check 'desktop-1.6 trailing line feed', SET_CLIPBOARD_TEXT('one'lf), 0
call check 'desktop-1.7 an empty last line', QUERY_CLIPBOARD_TEXT('c') c.0 length(c.1) length(c.2), '0 2 3 0'
call check 'desktop-1.8 empty text', SET_CLIPBOARD_TEXT(''), 0
call check 'desktop-1.9 one empty line', QUERY_CLIPBOARD_TEXT('c') c.0 length(c.1), '0 1 0'
every = ''
do b = 1 to 255; every = every || d2c(b); end
call check 'desktop-1.10 every byte', SET_CLIPBOARD_TEXT(every), 0
call check 'desktop-1.11 split at the line feed', QUERY_CLIPBOARD_TEXT('c') c.0, '0 2'
call check 'desktop-1.12 the bytes', c.1 || lf || c.2, every
/* pmclip (pmdesk --clipboard) sees the same text. */
call check 'desktop-1.13 set for pmclip', SET_CLIPBOARD_TEXT('from the script'), 0
address system bin'/pmdesk --clipboard' value('PMDESK',, 'ENVIRONMENT') with output stem out.
call check 'desktop-1.14 pmclip reads it', out.0 out.1, '1 from the script'

/* The lock: unlocking while unlocked fails; a wrong password fails; the right one unlocks. */
call check 'desktop-2.1 unlock while unlocked', DESKTOP_UNLOCK('anything'), 4
call check 'desktop-2.2 its message', kirvmsg, 'Already unlocked, or failure to unlock.'
call lineout tmp'/lock.pw', 'letmein'
call lineout tmp'/lock.pw'
call check 'desktop-2.3 lock', DESKTOP_LOCK(), 0
call logged 'desktop-2.4', '* LOCK'
call check 'desktop-2.5 lock while locked', DESKTOP_LOCK(), 0
call check 'desktop-2.6 wrong password', DESKTOP_UNLOCK('letmeout'), 4
call check 'desktop-2.7 a long password', DESKTOP_UNLOCK(copies('p', 255)), 4
call check 'desktop-2.8 right password', DESKTOP_UNLOCK('letmein'), 0
call logged 'desktop-2.9', '* UNLOCK'
call check 'desktop-2.10 unlocked now', DESKTOP_UNLOCK('letmein'), 4
call check 'desktop-9 END_SESSION', END_SESSION(), 0
say 'desktop: all checks passed'
exit 0

connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
logged: call must 'logged'(tmp'/desktop-events.log', arg(1), arg(2)); return
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
