/* has(label, text, part): what is wrong when part does not stand in text, '' when it does. */
parse arg label, text, part
if pos(part, text) > 0 then return ''
return label 'missing "'part'" in:' || '0A'x || text
