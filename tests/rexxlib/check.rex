/* check(label, got, want): what is wrong when got is not exactly want, '' when it is.
   Like every check of this folder it only answers: the calling script ends itself on a
   wrong answer (a script's own `fail`), since an exit here would end this routine alone. */
parse arg label, got, want
if got == want then return ''
return label': got "'got'", expected "'want'"'
