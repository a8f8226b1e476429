# Batch mode of the real vellisk program, with stand-ins for the disc tools and the stripper.
if(TARGET vellisk)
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

  vellisk_test(NAME batch_e2e_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/batch_e2e_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/batch_run_${VELLISK_SYSTEM}.cpp
    LIBS vellisk_test_support
    LABELS display)
  target_include_directories(batch_e2e_tests PRIVATE ${VELLISK_ROOT})
  add_dependencies(batch_e2e_tests vellisk ${standins})
  if(VELLISK_WIN32)
    add_dependencies(batch_e2e_tests boxwatch)
  endif()
endif()
