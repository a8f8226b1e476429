# What a user installs: on Windows a zip of the program folder, on Linux a Debian package of the
# native programs (`make dist`). Both lay the programs out as a program folder of a build is
# laid out, so ripcd finds beside itself what it copies into a rip (vellisk, disc.cti, and
# utility\ with the disc tools), wherever the folder stands.
if(VELLISK_WIN32)
  set(program_folder .)
else()
  # /usr/lib/vellisk holds the folder; /usr/bin has links to the three programs a user starts.
  set(program_folder lib/vellisk)
endif()
install(TARGETS vellisk ripcd sectrim RUNTIME DESTINATION ${program_folder})
install(TARGETS buildcd stripiso sectrim patchcd RUNTIME DESTINATION ${program_folder}/utility)
install(FILES ${CMAKE_SOURCE_DIR}/tools/buildcd/disc.cti DESTINATION ${program_folder})
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${CMAKE_BINARY_DIR}/package/README.txt @ONLY)

if(VELLISK_WIN32)
  install(FILES ${CMAKE_BINARY_DIR}/package/README.txt DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vellisk-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  foreach(program vellisk ripcd sectrim)
    file(CREATE_LINK ../lib/vellisk/${program} ${CMAKE_BINARY_DIR}/package/${program} SYMBOLIC)
    install(FILES ${CMAKE_BINARY_DIR}/package/${program} DESTINATION bin)
  endforeach()
  install(FILES ${CMAKE_BINARY_DIR}/package/README.txt DESTINATION share/doc/vellisk)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/vellisk RENAME copyright)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_NAME vellisk)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the Vellisk developers")
endif()
set(CPACK_PACKAGE_NAME vellisk)
set(CPACK_PACKAGE_VENDOR "the Vellisk developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Rebuilds PlayStation CD images after a game's files have changed, its file table with them")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/dist) # cpack -B DIR puts them elsewhere
set(CPACK_STRIP_FILES ON)
include(CPack)
