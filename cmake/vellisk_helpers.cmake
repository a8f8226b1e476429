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

# vellisk_layer(TARGET FOLDERS ...): the target finds headers only through an include root of its
# own, a folder in the build tree holding links to the source folders it may see. A layer lists
# itself and those below it, so an include of a layer above fails to compile. A folder may lie
# deeper ("tools/cdxa"): the root then holds a real "tools" folder with only that link inside, so
# one tool does not see another. Every root also sees what lies beneath every layer and tool:
# byteorder/, the header-only byte-order helpers, and discrules/, the rules of the disc.
function(vellisk_layer target)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${root})
  # Links of an earlier configuration go first, so a folder taken off the list is no longer seen.
  # Only the links are removed, never what they point to (the glob does not follow them).
  file(GLOB_RECURSE old_links LIST_DIRECTORIES true ${root}/*)
  foreach(link ${old_links})
    if(IS_SYMLINK ${link})
      file(REMOVE ${link})
    endif()
  endforeach()
  foreach(folder byteorder discrules ${ARGN})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "vellisk_layer(${target}): no folder ${folder}")
    endif()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# The folders each layer sees, lowest first.
set(VELLISK_PLATFORM_SEES platform)
set(VELLISK_SUPPORT_SEES ${VELLISK_PLATFORM_SEES} support)
set(VELLISK_LAYOUT_SEES ${VELLISK_SUPPORT_SEES} layout)
set(VELLISK_BUILDER_SEES ${VELLISK_LAYOUT_SEES} builder)
set(VELLISK_SHELL_SEES ${VELLISK_BUILDER_SEES} shell resources)

# The disc tools stand in layers of their own: at the bottom what they ask of the system
# (tools/system), then the sector library, then each tool, which sees itself and those two, so
# neither buildcd nor ripcd can include the other.
set(VELLISK_TOOL_SYSTEM_SEES tools/system)
set(VELLISK_CDXA_SEES ${VELLISK_TOOL_SYSTEM_SEES} tools/cdxa)
set(VELLISK_BUILDCD_SEES ${VELLISK_CDXA_SEES} tools/buildcd)
set(VELLISK_STRIPISO_SEES ${VELLISK_CDXA_SEES} tools/stripiso)
set(VELLISK_RIPCD_SEES ${VELLISK_CDXA_SEES} tools/ripcd)
set(VELLISK_PATCH_SEES ${VELLISK_CDXA_SEES} tools/patch)
