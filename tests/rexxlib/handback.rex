/* handback(name, value): a statement that sets the variable to exactly that value, for a
   caller to interpret.  The package sets kirvmsg, results and KIRVVER. in the variables of the
   routine that calls it; the routines here hand such variables back this way. */
return arg(1) "= '"c2x(arg(2))"'x;"
