# Installs the package's component into a fresh prefix and runs load.rex against the installed
# library alone (the build folder is not on the library path).
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --component client --prefix ${PREFIX}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
if(NOT EXISTS ${PREFIX}/lib/libkirvext.so)
  message(FATAL_ERROR "libkirvext.so not installed into ${PREFIX}/lib")
endif()
execute_process(COMMAND ${RUNNER} ${PREFIX}/lib ${FAKE} ${SCRIPT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed package failed load.rex: ${rc}")
endif()
