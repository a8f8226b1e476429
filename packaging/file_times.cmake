# Run by cpack between the install into its staging folder and the packing
# (CPACK_PRE_BUILD_SCRIPTS): every staged file and folder gets the time SOURCE_DATE_EPOCH, so the
# archive's times are the commit's, not those of the build or the copy.
find_program(touch touch REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged ITEMS "${CPACK_TEMPORARY_DIRECTORY}")
  execute_process(COMMAND ${touch} -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${path}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cpack: could not set the time of ${path}")
  endif()
endforeach()
