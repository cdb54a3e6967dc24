/* Passes: three cases through the helper library, one of them with text that XML must
   escape, and the closing line from 'summary'.  The session goes through 'kirvopen'.
   @servers KIRV */
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call 'check' 'pass-1 open', 'kirvopen'(), 0
call 'assert' 'pass-2 <a & "b">', 1 = 1
call 'check' 'pass-3 args', (tmp <> '') (bin <> '') (here <> ''), '1 1 1'
say 'odd bytes: <&> "q"' || 'E9'x || '01'x
call END_SESSION
exit 'summary'()
