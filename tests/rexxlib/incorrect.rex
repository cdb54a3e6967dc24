/* incorrect(statement): runs the statement; 'ok' when it ran, else the number of the syntax
   error it raised (40 for an incorrect call of a package function).  Returns statements for
   the caller to interpret:
       incorrect: procedure expose kirvmsg r; interpret 'incorrect'(arg(1))
   they set the caller's r and kirvmsg as the statement left them here and return the outcome. */
signal on syntax name caught
interpret arg(1)
outcome = "'ok'"
signal done
caught:
outcome = rc
done:
back = ''
if symbol('R') == 'VAR' then back = back 'handback'('r', r)
if symbol('KIRVMSG') == 'VAR' then back = back 'handback'('kirvmsg', kirvmsg)
return back 'return' outcome
