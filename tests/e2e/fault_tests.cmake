# The real vellisk program under faults and bad inputs: a full disk, a read-only executable, one
# that vanishes before it is loaded, a file list or a disc tree that changes while it is read, a
# script that cannot be written, a file list of binary bytes.
vellisk_test(NAME fault_e2e_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fault_e2e_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/fault_tools_${VELLISK_SYSTEM}.cpp
          ${CMAKE_CURRENT_LIST_DIR}/batch_run_${VELLISK_SYSTEM}.cpp
  LIBS vellisk_test_support
  LABELS display)
target_include_directories(fault_e2e_tests PRIVATE ${VELLISK_ROOT})
add_dependencies(fault_e2e_tests vellisk)
if(VELLISK_WIN32)
  add_dependencies(fault_e2e_tests boxwatch)
endif()
