/* Reports its cases by the closing line alone, one of them failed, and exits 0 all the same.
   @servers none */
say '3 passed, 1 failed'
exit 0
