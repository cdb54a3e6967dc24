# Writes the man page of one program from its own --help and --version, so that the page and
# the help text are the same text.
#   cmake -DPROG=path -DNAME=name -DOUT=file.1 -P helpman.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PMDESK ${PROG} --help
                OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME} --help exited with ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PMDESK ${PROG} --version
                OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NAME} --version exited with ${rc}")
endif()
# The first sentence after the usage lines names the program's job.
string(REGEX MATCH "\n\n([^\n]+)" first "${help}")
string(REGEX REPLACE "^\n\n" "" summary "${first}")
string(REGEX REPLACE "[.:].*$" "" summary "${summary}")
# roff: backslashes doubled, a line may not start with '.' or '\''.
string(REPLACE "\\" "\\\\" body "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" body "${body}")
file(WRITE ${OUT}
".TH ${NAME} 1 \"\" \"${version}\" \"kirv\"\n"
".SH NAME\n${NAME} \\- ${summary}\n"
".SH DESCRIPTION\nThe text of \\fB${NAME} --help\\fR:\n.PP\n.nf\n${body}.fi\n")
