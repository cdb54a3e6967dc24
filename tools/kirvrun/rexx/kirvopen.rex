/* kirvopen([name [, tries]]): opens the session to the server, INIT_SESSION(name), with the
   communication trace ("DA2TRACE") when the runner was asked for it (kirvrun --trace sets
   KIRVRUN_TRACE=1).  The name defaults to the script's first server (KIRVRUN_SERVER), else
   KIRV; the open is tried up to TRIES times [100], 50 ms apart.  Returns INIT_SESSION's last
   code; the session it opened is the current one of the script.  kirvmsg is set in this
   routine only: a script that needs it calls INIT_SESSION itself.  The package must be
   loaded (KIRVLoadFuncs) first. */
parse arg name, tries
if name == '' then name = value('KIRVRUN_SERVER', , 'ENVIRONMENT')
if name == '' then name = 'KIRV'
if \datatype(tries, 'W') then tries = 100
trace = value('KIRVRUN_TRACE', , 'ENVIRONMENT') == 1
do tries
  if trace then r = INIT_SESSION(name, 'DA2TRACE')
  else r = INIT_SESSION(name)
  if r = 0 then leave
  call WAIT 50
end
return r
