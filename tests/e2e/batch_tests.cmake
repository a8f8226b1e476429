# Batch mode of the real vellisk program, with stand-ins for the disc tools and the stripper.
set(standins)
foreach(tool buildcd stripiso sectrim)
  add_executable(batch_standin_${tool} ${CMAKE_CURRENT_LIST_DIR}/batch_standin.cpp)
  target_compile_definitions(batch_standin_${tool} PRIVATE STANDIN_TOOL="${tool}")
  set_target_properties(batch_standin_${tool} PROPERTIES OUTPUT_NAME ${tool}
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/standins)
  if(VELLISK_WIN32)
    target_link_options(batch_standin_${tool} PRIVATE -mconsole)
  endif()
  list(APPEND standins batch_standin_${tool})
endforeach()

add_executable(batch_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/batch_e2e_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/batch_run_${VELLISK_SYSTEM}.cpp)
target_link_libraries(batch_e2e_tests PRIVATE vellisk_test_support GTest::gtest GTest::gtest_main)
set_target_properties(batch_e2e_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# Under Wine every box watcher sees and answers every box on the desktop, so there each case
# runs alone; the posix boxes are lines of each program's own standard error.
set(serial FALSE)
if(VELLISK_WIN32)
  target_link_options(batch_e2e_tests PRIVATE -mconsole)
  set(serial TRUE)
endif()
gtest_discover_tests(batch_e2e_tests
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 120
  PROPERTIES TIMEOUT 120 LABELS display RUN_SERIAL ${serial})
target_include_directories(batch_e2e_tests PRIVATE ${VELLISK_ROOT})
add_dependencies(batch_e2e_tests vellisk ${standins})
if(VELLISK_WIN32)
  add_dependencies(batch_e2e_tests boxwatch)
endif()
