# Runs the probe under the watcher and checks the one logged box.
execute_process(COMMAND ${WATCH} ${BOXWATCH} ${LOG} ${PROBE} "GetSize()"
                RESULT_VARIABLE status TIMEOUT 100)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the probe ended with ${status}")
endif()
file(READ ${LOG} logged)
set(expected "Vellisk\tGetSize() Fail!\n")
if(NOT logged STREQUAL expected)
  message(FATAL_ERROR "logged [${logged}], expected [${expected}]")
endif()
