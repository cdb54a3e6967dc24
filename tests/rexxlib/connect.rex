/* connect(tries [, name [, keyword]]): INIT_SESSION(name [, keyword]), or INIT_SESSION() when
   no name is given, retried up to TRIES times 50 ms apart while the server starts up (a listener also needs a moment to
   listen again after its session ended).  Returns statements for the caller to interpret:
       connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
   they set the caller's kirvmsg and, after an open, KIRVVER.CLIENT and KIRVVER.SERVER as the
   package set them here, and return INIT_SESSION's last code. */
tries = arg(1)
do tries
  if arg(3, 'e') then r = INIT_SESSION(arg(2), arg(3))
  else if arg(2, 'e') then r = INIT_SESSION(arg(2))
  else r = INIT_SESSION()
  if r = 0 then leave
  call WAIT 50
end
back = ''
if symbol('KIRVMSG') == 'VAR' then back = back 'handback'('kirvmsg', kirvmsg)
if symbol('KIRVVER.CLIENT') == 'VAR' then back = back 'handback'('kirvver.client', kirvver.client)
if symbol('KIRVVER.SERVER') == 'VAR' then back = back 'handback'('kirvver.server', kirvver.server)
return back 'return' r
