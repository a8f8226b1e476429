# The include roots hold: a header of a layer above, or of a tool beside, does not compile through
# a library's root, while one of its own layers does. Each case compiles one include, syntax only.
set(layer_cases
  "vellisk_discrules|byteorder/little_endian.h|sees"
  "vellisk_discrules|support/paths.h|refuses"
  "vellisk_discrules|tools/cdxa/sector_format.h|refuses"
  "vellisk_platform_os|discrules/list_placement.h|sees"
  "vellisk_layout|builder/control_file.h|refuses"
  "vellisk_tool_system|discrules/path_form.h|sees"
  "vellisk_tool_system|tools/cdxa/sector_format.h|refuses"
  "vellisk_tool_system|tools/stripiso/stripiso_command.h|refuses"
  "vellisk_cdxa|tools/system/tool_system.h|sees"
  "vellisk_cdxa|discrules/regions.h|sees"
  "vellisk_cdxa|tools/buildcd/volume_layout.h|refuses"
  "vellisk_cdxa|tools/ripcd/list_plan.h|refuses"
  "vellisk_ripcd|tools/cdxa/disc_names.h|sees"
  "vellisk_ripcd|tools/system/tool_system.h|sees"
  "vellisk_ripcd|tools/buildcd/list_layout.h|refuses"
  "vellisk_buildcd|tools/ripcd/boot_file.h|refuses"
  "vellisk_patch|tools/system/tool_system.h|sees"
  "vellisk_patch|tools/ripcd/rip_staging.h|refuses"
  "vellisk_buildcd|layout/layout_session.h|refuses")
set(layer_sources ${CMAKE_CURRENT_BINARY_DIR}/layer_roots)
file(MAKE_DIRECTORY ${layer_sources})
foreach(case ${layer_cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 target)
  list(GET parts 1 header)
  list(GET parts 2 verdict)
  string(MAKE_C_IDENTIFIER "${target}_${header}" name)
  file(WRITE ${layer_sources}/${name}.cpp "#include \"${header}\"\n")
  add_test(NAME layer_root_${verdict}[${target}:${header}]
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only -I${CMAKE_BINARY_DIR}/layers/${target}
            ${layer_sources}/${name}.cpp)
  if(verdict STREQUAL "refuses")
    set_tests_properties(layer_root_${verdict}[${target}:${header}] PROPERTIES
      PASS_REGULAR_EXPRESSION "${header}: No such file")
  endif()
endforeach()
