# Run by cpack between the install into its staging folder and the packing
# (CPACK_PRE_BUILD_SCRIPTS): the times that the link wrote into the Windows programs
# (pe_times.py), then every staged file and folder, get the time SOURCE_DATE_EPOCH, so the
# archive's bytes are the commit's, not those of the build or the copy.
find_program(touch touch REQUIRED)
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_DIRECTORY}/*.exe")
if(programs)
  find_program(python python3 REQUIRED)
  execute_process(COMMAND ${python} "${CMAKE_CURRENT_LIST_DIR}/pe_times.py"
                          "$ENV{SOURCE_DATE_EPOCH}" ${programs}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cpack: the link's times in the Windows programs could not be set")
  endif()
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged ITEMS "${CPACK_TEMPORARY_DIRECTORY}")
  execute_process(COMMAND ${touch} -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${path}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cpack: could not set the time of ${path}")
  endif()
endforeach()
