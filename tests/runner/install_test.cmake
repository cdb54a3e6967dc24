# Installs the runner's component into a fresh prefix and runs a script with the installed
# kirvrun: it must find its helper library in the prefix (share/kirv/rexx), document itself,
# and have its notes installed.  The desktop and the server come from the build (BIN).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --component runner --prefix ${PREFIX}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(f bin/kirvrun share/kirv/rexx/check.rex share/kirv/rexx/summary.rex
          share/kirv/rexx/kirvopen.rex share/doc/kirv/kirvrun.md)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "${f} not installed into ${PREFIX}")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/kirvrun --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT help MATCHES "Exit codes:")
  message(FATAL_ERROR "kirvrun --help: ${rc}\n${help}")
endif()
# The script uses check, assert, summary and kirvopen: all from the installed library.
execute_process(COMMAND ${PREFIX}/bin/kirvrun --bin ${BIN} ${SCRIPT}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed kirvrun failed on ${SCRIPT}: ${rc}\n${out}${err}")
endif()
