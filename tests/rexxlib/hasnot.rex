/* hasnot(label, text, part): what is wrong when part stands in text, '' when it does not. */
parse arg label, text, part
if pos(part, text) = 0 then return ''
return label 'unexpected "'part'" in:' || '0A'x || text
