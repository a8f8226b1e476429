# The whole way from an image to a rebuilt image with the real programs: ripcd, then Vellisk's
# batch mode with the real disc tools in utility\.
vellisk_test(NAME ripcd_e2e_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ripcd_e2e_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/batch_run_${VELLISK_SYSTEM}.cpp
          ${VELLISK_ROOT}/tests/tools/disc_reader.cpp
          ${VELLISK_ROOT}/tests/tools/same_volume.cpp
  LIBS vellisk_test_support vellisk_tool_system # RemoveTree, for names that are devices on Windows
  LABELS display)
target_include_directories(ripcd_e2e_tests PRIVATE ${VELLISK_ROOT})
target_compile_definitions(ripcd_e2e_tests PRIVATE VELLISK_DISC_CTI="${VELLISK_ROOT}/tools/buildcd/disc.cti")
add_dependencies(ripcd_e2e_tests vellisk ripcd buildcd stripiso sectrim patchcd)
if(VELLISK_WIN32)
  add_dependencies(ripcd_e2e_tests boxwatch)
endif()
# CHDs made by chdman (mame-tools) of a disc that this build's tools make, with each CD codec,
# ripped by its ripcd (under Wine for the Windows build).
add_test(NAME ripcd_reads_chd
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/chd_rip_test ${VELLISK_SYSTEM} $<TARGET_FILE_DIR:ripcd>
          ${CMAKE_BINARY_DIR}/tests/chd)
