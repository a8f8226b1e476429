# The demo's disc built with this build's real programs and booted in PCSX-Reloaded
# (scripts/bootcheck): every entry of the table must read back as the file it names. In the native
# builds also three images with a fault, each of which the check must report as that fault. Each
# boot has an Xvfb display of its own, so boots run side by side; under Wine the box watcher needs
# the shared display.
set(boot_test ${CMAKE_CURRENT_LIST_DIR}/boot_check_test)
set(boot_work ${CMAKE_BINARY_DIR}/tests/boot)
set(boot_bin $<TARGET_FILE_DIR:vellisk>)
if(VELLISK_WIN32)
  add_test(NAME boot_demo_disc
    COMMAND ${boot_test} win32 ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/demo)
  set_tests_properties(boot_demo_disc PROPERTIES LABELS display TIMEOUT 180)
else()
  add_test(NAME boot_demo_disc
    COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/demo)
  set_tests_properties(boot_demo_disc PROPERTIES TIMEOUT 120)
  foreach(fault moved-entry changed-byte form1-stream)
    add_test(NAME boot_reports_fault[${fault}]
      COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/${fault} ${fault})
    set_tests_properties(boot_reports_fault[${fault}] PROPERTIES TIMEOUT 120)
  endforeach()
endif()
