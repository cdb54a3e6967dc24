/* Ends with exit code 3 after the line that says why, without any case lines.
   @servers none */
say 'FAILED exitcode-1 the thing went wrong'
exit 3
