/* logged(file, label, pattern): waits up to 5 s for a line of an application's event log that
   matches the pattern (after the line's first word, words compared in order; '*' matches any
   word).  What is wrong when none came, '' when one did. */
parse arg f, label, pattern
do 50
  call stream f, 'c', 'close'
  do while lines(f) > 0
    line = linein(f)
    if match(subword(line, 2), pattern) then do
      call stream f, 'c', 'close'
      return ''
    end
  end
  call WAIT 100
end
return label 'no event "'pattern'" in the application log'

match: procedure
  parse arg line, pattern
  do i = 1 to words(pattern)
    if word(pattern, i) \== '*' & word(pattern, i) \== word(line, i) then return 0
  end
  return 1
