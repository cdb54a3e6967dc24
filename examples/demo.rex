/* demo.rex: drives a desktop application from REXX through the KIRVEXT function package.

   It starts the order form of demo.tpl, waits for its window, reads its title and controls,
   ticks check boxes and picks a radio button and reads their states back, presses the button
   that opens a dialog, selects the new window, reports how long the application took to show
   it, saves the dialog's image and a screenshot of the desktop, closes the dialog, and ends the
   session.  Every step prints what it did and what it saw.

   Usage: regina ./demo.rex [BIN [TEMPLATE [SERVER [LOG [SHOT]]]]]
     (Regina does not look for a script in the current folder: name it with its path)
     BIN       folder of the pmapp program (default: found on PATH)
     TEMPLATE  the application's template (default: demo.tpl beside this script)
     SERVER    connection name of the server kirv (default: KIRV)
     LOG       where the application writes its event log (default: demo-app.log)
     SHOT      a PNG file for the screenshot of the desktop (default: none); the dialog's image
               (SAVE_IMAGE) goes beside it with the extension .bmp
   The server must be running on the same desktop: `kirv [SERVER] &`.  examples/demo.sh starts
   a private desktop and the server, and runs this script. */
/* A misspelled function is then an error, not a shell command run in its place. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg bin template server applog shot
parse source . . me
if template = '' then template = left(me, lastpos('/', me))'demo.tpl'
if applog = '' then applog = 'demo-app.log'
program = 'pmapp'
if bin <> '' then program = bin'/pmapp'

/* Load the package: register its loader, then let it register everything else.  RxFuncAdd
   gives 0 when it found the package (libkirvext.so on LD_LIBRARY_PATH). */
if RxFuncAdd('KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs') <> 0 then do
  say 'KIRV demo: the package KIRVEXT (libkirvext.so) was not found;',
      'put its folder on LD_LIBRARY_PATH'
  exit 1
end
call KIRVLoadFuncs
say 'KIRV demo: driving the application of' template

/* Open the session.  The server may still be starting, so try for up to 15 seconds. */
do 150
  if server = '' then rc = INIT_SESSION()
  else rc = INIT_SESSION(server)
  if rc = 0 then leave
  call WAIT 100
end
call step 'INIT_SESSION', rc
say '     client version' kirvver.client', server version' kirvver.server

/* Start the application and wait up to 5 s (50 tries, 100 ms apart) for its window. */
call step 'START_PROGRAM pmapp demo.tpl', START_PROGRAM(program, template '--log' applog)
call step "SELECT_WINDOW 'Pizza Order'", SELECT_WINDOW('Pizza Order', 50)
call QUERY_PREV_RESPONSETIME 'ms'
say '     the window showed up' ms 'ms after the start'
call step 'QUERY_TITLE', QUERY_TITLE('title')
say '     title: "'title'"'

call step 'TEXT_QUERY_TEXT 1', TEXT_QUERY_TEXT(1, 'label')
say '     the first static text says "'label'"'
call step 'PUSHBUTTON_QUERY_ALL', PUSHBUTTON_QUERY_ALL('btn')
say '     push buttons:' btn.0
do i = 1 to btn.0
  say '       'btn.i
end

/* Check boxes: list them with their states, tick two, read the states back. */
call step 'CHECKBOX_QUERY_ALL', CHECKBOX_QUERY_ALL('box')
call showboxes 'CHECKBOX'
call step "CHECKBOX_CLICK 'Olives'", CHECKBOX_CLICK('Olives')
call step "CHECKBOX_CLICK 'Cheese'", CHECKBOX_CLICK('Cheese')
call WAIT 200
call showboxes 'CHECKBOX'

/* Radio buttons: the same, picking "Large". */
call step 'RADIOBUTTON_QUERY_ALL', RADIOBUTTON_QUERY_ALL('box')
call showboxes 'RADIOBUTTON'
call step "RADIOBUTTON_CLICK 'Large'", RADIOBUTTON_CLICK('Large')
call WAIT 200
call showboxes 'RADIOBUTTON'

/* A failure is a result code and a message in kirvmsg; the script decides what to do. */
rc = PUSHBUTTON_CLICK('Deliver')
say "  -> PUSHBUTTON_CLICK 'Deliver' gave" rc': "'kirvmsg'" (there is no such button)'

/* The button opens a dialog: select the new window and see how long it took. */
call step "PUSHBUTTON_CLICK 'Order...'", PUSHBUTTON_CLICK('Order...')
call step 'SELECT_NEW_WINDOW', SELECT_NEW_WINDOW(30)
call step 'QUERY_TITLE', QUERY_TITLE('title')
say '     the new window is "'title'"'
call step 'QUERY_PREV_RESPONSETIME', QUERY_PREV_RESPONSETIME('ms')
say '     response time of the application:' ms 'ms'
call step 'QUERY_ALL_CONTROLS', QUERY_ALL_CONTROLS('ctl')
say '     the dialog has' ctl.0 'windows (class : text):'
do i = 1 to ctl.0
  say '       'ctl.i
end
/* The dialog's image through the server, and the whole screen through the desktop. */
if shot <> '' then do
  image = left(shot, lastpos('.', shot))'bmp'
  call step 'SAVE_IMAGE', SAVE_IMAGE(image)
  say '     the dialog''s image is in' image '('stream(image, 'c', 'query size') 'bytes)'
  address system 'pmdesk --screenshot' value('PMDESK', , 'ENVIRONMENT') shot
  if rc = 0 then say '     the screen is in' shot
  else say '     no screenshot: pmdesk gave' rc
end
call step "PUSHBUTTON_CLICK 'OK'", PUSHBUTTON_CLICK('OK')

/* Back to the main window, then quit the application and end the session. */
call step "SELECT_WINDOW 'Pizza Order'", SELECT_WINDOW('Pizza Order', 10)
call step "PUSHBUTTON_CLICK 'Quit'", PUSHBUTTON_CLICK('Quit')
call step 'END_SESSION', END_SESSION()

/* What the application itself recorded: the clicks and state changes it saw. */
say '  The application''s event log ('applog') shows what it saw:'
do while lines(applog) > 0
  line = linein(applog)
  if wordpos(word(line, 2), 'CHECK COMMAND SHOW CLOSE') > 0 then say '       'line
end
call stream applog, 'c', 'close'
say 'KIRV demo: done.'
exit 0

/* Prints one step and its result; stops the demo when a step fails. */
step:
  parse arg what, code
  say '  ->' left(what, 40) 'result' code
  if code <> 0 then do
    say 'KIRV demo: step failed:' kirvmsg
    /* kirvwhy: the cause, when the package knows it; the server's standard error may say more. */
    if kirvwhy <> '' then say '     cause:' kirvwhy
    exit 1
  end
  return

/* Prints each button of the list in box. with its check state and enabled state. */
showboxes:
  parse arg kind
  do b = 1 to box.0
    name = box.b
    if pos('  *DISABLED*', name) > 0 then name = left(name, pos('  *DISABLED*', name) - 1)
    if kind = 'CHECKBOX' then rc = CHECKBOX_QUERY_STATE(name, 'st')
    else rc = RADIOBUTTON_QUERY_STATE(name, 'st')
    if rc = 0 then say '       'left(name, 12) st.1', 'st.2
    else say '       'left(name, 12) 'state not readable:' kirvmsg
  end
  return
