# Runs PROGRAM (through EMULATOR when set) with the comma-separated ARGUMENTS and passes when it
# ends with status 1 and its output holds EXPECTED.
string(REPLACE "," ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${arguments}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "status ${status}, expected 1\n${out}${err}")
endif()
string(FIND "${out}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "output lacks \"${EXPECTED}\":\n${out}${err}")
endif()
