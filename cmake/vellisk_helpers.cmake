# vellisk_test(NAME name SOURCES ... LIBS ...): one GoogleTest program, every case known to CTest.
# Under Wine the cases are discovered when the tests run, not at build time.
function(vellisk_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(VELLISK_WIN32)
    target_link_options(${T_NAME} PRIVATE -mconsole)
  endif()
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 120 LABELS "${T_LABELS}")
endfunction()

# Where a subsystem's headers are found: the project root, so code includes "support/paths.h".
set(VELLISK_ROOT ${CMAKE_SOURCE_DIR})
