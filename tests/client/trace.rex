/* The "DA2TRACE" keyword of INIT_SESSION: the trace of a failed open, of a successful open and
   of a command, and no trace at all once an open without the keyword switched it off.
   fake: KIRV KIRV2 */
parse source . . me
child = left(me, lastpos('/', me))'trace_child.rex'
address system 'regina' child with output stem out.
call check 'trace-0 the child ran', rc, 0

/* Split the output at the child's MARK lines. */
part = 'START'
lines.part = ''
marks = ''
do i = 1 to out.0
  if word(out.i, 1) = 'MARK' then do
    marks = marks subword(out.i, 2)
    part = translate(word(out.i, 2))
    lines.part = ''
    iterate
  end
  lines.part = lines.part || out.i || '0A'x
end
call check 'trace-1 results', space(marks), 'failedopen 8 open 0 title 0 untracedopen 0 untracedtitle 0 end 0'

/* The failed open: the call, the name, and a block that is not OK. */
t = lines.start
call has 'trace-2.1', t, 'Calling DAOpen from CLIENT' || '0A'x || ' connection name: NOSUCH' || '0A'x
call has 'trace-2.2', t, 'DABB return code on DAOpen : NOSUCH' || '0A'x
call hasnot 'trace-2.3', t, ' Severity=0,'
call hasnot 'trace-2.4', t, ' Severity is RETURN_CODE_OK'

/* The successful open: the open block, then the read of the greeting, both OK. */
t = lines.failedopen
call has 'trace-3.1', t, 'Calling DAOpen from CLIENT' || '0A'x || ' connection name: KIRV' || '0A'x
call has 'trace-3.2', t, 'DABB return code on DAOpen : KIRV' || '0A'x || ' Severity=0, MsgNo=0' || '0A'x
call has 'trace-3.3', t, ' Severity is RETURN_CODE_OK' || '0A'x
call has 'trace-3.4', t, ' Message No is **UNKNOWN**'
call has 'trace-3.5', t, ' Cause value 0 is 0' || '0A'x
call has 'trace-3.6', t, 'Calling DARead from CLIENT' || '0A'x
call has 'trace-3.7', t, 'DABB return code on DARead : KIRV' || '0A'x

/* The command: the header and no argument written, the reply code read. */
t = lines.open
call has 'trace-4.1', t, 'Calling DAWrite from CLIENT' || '0A'x
call has 'trace-4.2', t, 'DABB return code on DAWrite : KIRV' || '0A'x
call has 'trace-4.3', t, 'DABB return code on DARead : KIRV' || '0A'x

/* After an open without the keyword nothing is traced, on any session. */
call check 'trace-5.1 untraced open', lines.title, ''
call check 'trace-5.2 untraced command', lines.untracedopen, ''
call check 'trace-5.3 untraced failed open and end', lines.untracedtitle, ''
say 'trace: all checks passed'
exit 0

/* The helpers live in tests/rexxlib (called by quoted name); a check there answers what is
   wrong or '', and `must` ends the script here on a wrong answer. */
has: call must 'has'(arg(1), arg(2), arg(3)); return
hasnot: call must 'hasnot'(arg(1), arg(2), arg(3)); return
check: call must 'check'(arg(1), arg(2), arg(3)); return
must: if arg(1) \== '' then call fail arg(1); return
fail: say 'FAILED' arg(1); exit 1
