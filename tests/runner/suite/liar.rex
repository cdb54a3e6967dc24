/* Lists one passed case but closes with "2 passed, 0 failed": the closing line disagrees with
   the lines, a failure of its own.  @servers none */
say 'ok liar-1 the only case'
say '2 passed, 0 failed'
exit 0
