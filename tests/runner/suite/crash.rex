/* The interpreter crashes: a shell it started sends it SIGSEGV (the topmost of the regina
   processes above the shell: the interpreter runs commands through a child of its own).
   @servers none */
say 'before the crash'
address system 'p=$PPID; while q=$(cut -d" " -f4 /proc/$p/stat) &&' ,
  '[ "$(cat /proc/$q/comm)" = regina ]; do p=$q; done; kill -SEGV $p; sleep 5'
say 'after the crash'
exit 0
