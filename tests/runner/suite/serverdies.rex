/* The server dies in the middle: the script kills the server of its own desktop (found by
   the desktop's name in its environment); the next command finds the session broken.
   @servers KIRV */
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call 'check' 'serverdies-1 open', 'kirvopen'(), 0
address system 'for p in $(grep -lzx "PMDESK=$PMDESK" /proc/[0-9]*/environ 2>/dev/null |' ,
  'cut -d/ -f3); do [ "$(cat /proc/$p/comm 2>/dev/null)" = kirv ] && kill -9 $p; done; true'
call WAIT 200
if 'check'('serverdies-2 title after the kill', QUERY_TITLE('t'), 0) \== '' then exit 1
exit 0
