# The demo's disc built with this build's real programs and booted in PCSX-Reloaded
# (scripts/bootcheck): every entry of the table must read back as the file it names. In the native
# builds also three images with a fault, each of which the check must report as that fault. Each
# boot has an Xvfb display of its own, so boots run side by side; under Wine the box watcher needs
# the shared display. The demo's disc taken apart by ripcd and built again (unchanged, and with a
# file three sectors longer) must boot as well, in both builds.
set(boot_test ${CMAKE_CURRENT_LIST_DIR}/boot_check_test)
set(boot_work ${CMAKE_BINARY_DIR}/tests/boot)
set(boot_bin $<TARGET_FILE_DIR:vellisk>)
if(VELLISK_WIN32)
  add_test(NAME boot_demo_disc
    COMMAND ${boot_test} win32 ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/demo)
  set_tests_properties(boot_demo_disc PROPERTIES LABELS display TIMEOUT 180)
  foreach(rip ripped ripped-longer)
    add_test(NAME boot_rebuilt_disc[${rip}]
      COMMAND ${boot_test} win32 ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/${rip} ${rip})
    set_tests_properties(boot_rebuilt_disc[${rip}] PROPERTIES LABELS display TIMEOUT 240)
  endforeach()
else()
  add_test(NAME boot_demo_disc
    COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/demo)
  set_tests_properties(boot_demo_disc PROPERTIES TIMEOUT 120)
  foreach(rip ripped ripped-longer)
    add_test(NAME boot_rebuilt_disc[${rip}]
      COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/${rip} ${rip})
    set_tests_properties(boot_rebuilt_disc[${rip}] PROPERTIES TIMEOUT 120)
  endforeach()
  foreach(fault moved-entry changed-byte form1-stream)
    add_test(NAME boot_reports_fault[${fault}]
      COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/${fault} ${fault})
    set_tests_properties(boot_reports_fault[${fault}] PROPERTIES TIMEOUT 120)
  endforeach()
endif()
