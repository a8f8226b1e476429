# The demo's disc built with this build's real programs and booted in PCSX-Reloaded
# (scripts/bootcheck): every entry of the table must read back as the file it names. In the native
# builds also three images with a fault and a file list naming a file the tree lacks, each of
# which the check must report as that fault; a game that hangs half-way and one caught in a loop,
# which it must report as unfinished; and a check killed by SIGKILL, which must leave no emulator
# or display running. The demo's disc taken apart by ripcd and built again (unchanged, and with a
# file three sectors longer) must boot as well, in both builds, and so must the game built with
# its table elsewhere under another boot name. Under Wine the box watcher needs the shared
# display. The sample disc with its two audio tracks (tracks.cti, built after the data track by
# buildcd) must boot with the game's table of contents and
# the frames it reads of each audio track agreeing with the cue sheet, in both builds; with its
# first audio track two seconds longer, the game must see the second two seconds later; built
# without tracks.cti, the disc of its data track alone must boot with its one track. Cut short in
# its last track, the check must say which frames the disc lacks, and with its samples' bytes
# swapped, that they are not their sources'.
# A boot takes one core for about two seconds: boots never run beside each other (one lock), and
# each counts as two of CTest's slots, so on a machine of two cores nothing runs beside it and its
# time does not depend on what else runs.
set(boot_test ${CMAKE_CURRENT_LIST_DIR}/boot_check_test)
set(boot_work ${CMAKE_BINARY_DIR}/tests/boot)
set(boot_bin $<TARGET_FILE_DIR:vellisk>)
if(VELLISK_WIN32)
  add_test(NAME boot_demo_disc
    COMMAND ${boot_test} win32 ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/demo)
  set_tests_properties(boot_demo_disc PROPERTIES LABELS display)
  foreach(rip ripped ripped-longer ripped-sbi)
    add_test(NAME boot_rebuilt_disc[${rip}]
      COMMAND ${boot_test} win32 ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/${rip} ${rip})
    set_tests_properties(boot_rebuilt_disc[${rip}] PROPERTIES LABELS display)
  endforeach()
  add_test(NAME boot_rebuilt_disc[other-table]
    COMMAND ${boot_test} win32 ${boot_bin} ${VELLISK_OTHER_TABLE_GAME} ${boot_work}/other-table ripped-longer)
  set_tests_properties(boot_rebuilt_disc[other-table] PROPERTIES LABELS display)
  add_test(NAME boot_audio_tracks[audio-tracks]
    COMMAND ${boot_test} win32 ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/audio-tracks audio-tracks)
  set_tests_properties(boot_audio_tracks[audio-tracks] PROPERTIES LABELS display)
else()
  add_test(NAME boot_demo_disc
    COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/demo)
  foreach(rip ripped ripped-longer ripped-sbi)
    add_test(NAME boot_rebuilt_disc[${rip}]
      COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/${rip} ${rip})
  endforeach()
  add_test(NAME boot_rebuilt_disc[other-table]
    COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_OTHER_TABLE_GAME} ${boot_work}/other-table ripped-longer)
  foreach(audio audio-tracks audio-longer no-audio)
    add_test(NAME boot_audio_tracks[${audio}]
      COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/${audio} ${audio})
  endforeach()
  foreach(fault moved-entry changed-byte form1-stream stale-table undescribed-table audio-cut audio-swapped)
    add_test(NAME boot_reports_fault[${fault}]
      COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/${fault} ${fault})
  endforeach()
  add_test(NAME boot_reports_unfinished_game[hanging]
    COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_HANGING_GAME} ${boot_work}/hanging hanging)
  add_test(NAME boot_reports_unfinished_game[looping]
    COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_LOOPING_GAME} ${boot_work}/looping looping)
  add_test(NAME boot_reports_fault[missing-file]
    COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_SAMPLE_GAME} ${boot_work}/missing-file missing-file)
  add_test(NAME boot_killed_check_leaves_nothing_running
    COMMAND ${boot_test} posix ${boot_bin} ${VELLISK_HANGING_GAME} ${boot_work}/killed killed)
endif()
# The sample game under a name no profile knows, its table at an offset and of a length of its own:
# ripcd must find the table, and the disc rebuilt with a file grown must boot.
list(JOIN VELLISK_OTHER_TABLE " " other_table)
set_tests_properties(boot_rebuilt_disc[other-table] PROPERTIES ENVIRONMENT "SAMPLE_TABLE=${other_table}")
# The package a user installs (make dist), installed and used for the two commands.
add_test(NAME boot_installed_package
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/package_test ${VELLISK_SYSTEM} ${CMAKE_CPACK_COMMAND} ${boot_bin}
          ${VELLISK_SAMPLE_GAME} ${boot_work}/package)
if(VELLISK_WIN32)
  set_tests_properties(boot_installed_package PROPERTIES LABELS display)
endif()
# The check's comparison of a table of contents with a cue sheet, on small discs of its own; no boot.
if(NOT VELLISK_WIN32)
  add_test(NAME toc_check_compares_cue_sheet
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/toc_check_test.py ${CMAKE_CURRENT_LIST_DIR}/../../sample)
  # What the check expects of each table slot, an ENTRY line's sector where its file lies.
  add_test(NAME describe_build_places_entries
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/describe_build_test.py ${CMAKE_CURRENT_LIST_DIR}/../../sample)
endif()
get_property(boot_tests DIRECTORY PROPERTY TESTS)
list(FILTER boot_tests INCLUDE REGEX "^boot_")
# The check's own limits end a boot that stalls or loops (scripts/bootcheck); CTest's only ends
# a test that outlives them.
set_tests_properties(${boot_tests} PROPERTIES RESOURCE_LOCK emulator PROCESSORS 2 TIMEOUT 300)
