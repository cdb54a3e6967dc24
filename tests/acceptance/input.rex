/* KEYBOARD, MOUSE and the pointer commands against a window that logs its input.
   @servers KIRV */
signal on novalue
parse arg tmp bin here
call RxFuncAdd 'KIRVLoadFuncs', 'KIRVEXT', 'KIRVLoadFuncs'
call KIRVLoadFuncs
call check 'input-0.1 connect', connect('KIRV'), 0
call check 'input-0.2 start', START_PROGRAM(bin'/pmapp', here'/input.tpl --log' tmp'/app.log'), 0
call check 'input-0.3 select', SELECT_WINDOW('Acceptance Input', 50), 0
key = 'CHAR win=100 id=110 * *'

/* A text: each key down and up as the layout types it (us: H is Shift and scan code 35). */
call check 'input-1.1 KEYBOARD text', KEYBOARD('Hi!'), 0
call logged 'input-1.2 H', key 'repeat=1 scan=35 char=72 vk=0'
call logged 'input-1.3 i', key 'repeat=1 scan=23 char=105 vk=0'
call logged 'input-1.4 !', key 'repeat=1 scan=2 char=33 vk=0'
/* Named keys; a key name in other case is a text. */
call check 'input-1.5 ENTER', KEYBOARD('ENTER'), 0
call logged 'input-1.6 ENTER', key 'repeat=1 scan=90 char=13 vk=30'
call check 'input-1.7 F3 with Alt', KEYBOARD('F3', 'a'), 0
call logged 'input-1.8 F3', key 'repeat=1 scan=61 char=0 vk=34'
call check 'input-1.9 tab as text', KEYBOARD('tab'), 0
call logged 'input-1.10 b of tab', key 'repeat=1 scan=48 char=98 vk=0'

/* The pointer onto the button, a click; the pointer commands' replies. */
call check 'input-2.1 CLASS_SET_POINTER', CLASS_SET_POINTER('#3', 1), 0
call check 'input-2.2 MOUSE CLICK', MOUSE('CLICK', '1'), 0
call logged 'input-2.3 the button clicked', 'LOG win=100 text="pressed"'
call logged 'input-2.4 its press', 'BUTTON win=100 id=111 * msg=WM_BUTTON1DOWN x=45 y=12'
call check 'input-2.5 UP without DOWN', MOUSE('UP', ''), 0
call check 'input-2.6 no such action', MOUSE('PRESS', '1'), 5
call check 'input-2.7 its message', kirvmsg, 'Invalid parameter.'
call check 'input-2.8 DOWN without a button', MOUSE('DOWN', 'cs'), 5
call check 'input-2.9 no such class', CLASS_SET_POINTER('#99', 1), 4
call check 'input-2.10 FRAME_SET_POINTER', FRAME_SET_POINTER('TR'), 0
call check 'input-2.11 TITLEBAR_SET_POINTER', TITLEBAR_SET_POINTER(), 0
call check 'input-9 END_SESSION', END_SESSION(), 0
say 'input: all checks passed'
exit 0

connect: procedure expose kirvmsg kirvver.; interpret 'connect'(300, arg(1))
logged: call must 'logged'(tmp'/app.log', arg(1), arg(2)); return
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
novalue: say 'FAILED: variable without a value at line' sigl; exit 1
