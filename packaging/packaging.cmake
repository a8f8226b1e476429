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
  # The notices of the libraries that scripts/mingw-libs built and the programs carry.
  get_filename_component(mingw_libs ${VELLISK_FLAC_LIBRARY} DIRECTORY)
  install(FILES ${mingw_libs}/../share/licenses/libFLAC.txt ${mingw_libs}/../share/licenses/liblzma.txt
    DESTINATION licenses)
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
  set(VELLISK_MAINTAINER "Vellisk developers <developers@vellisk.example.org>")
  # Debian's documents are compressed with gzip -9n: no name and no time stamp, so the same text
  # gives the same bytes. A native package's changelog is changelog.gz.
  function(vellisk_gzipped source target)
    configure_file(${source} ${CMAKE_BINARY_DIR}/package/${target} @ONLY)
    execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/package/${target}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip could not compress ${target}")
    endif()
  endfunction()
  set(VERSION ${PROJECT_VERSION})
  vellisk_gzipped(${CMAKE_CURRENT_LIST_DIR}/changelog.in changelog)
  install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz DESTINATION share/doc/vellisk)
  foreach(program vellisk ripcd sectrim buildcd stripiso patchcd)
    vellisk_gzipped(${CMAKE_CURRENT_LIST_DIR}/man/${program}.1 ${program}.1)
    install(FILES ${CMAKE_BINARY_DIR}/package/${program}.1.gz DESTINATION share/man/man1)
  endforeach()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_PACKAGE_NAME vellisk)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Debian's section for programs that read and write the file systems of other systems.
  set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELLISK_MAINTAINER}")
endif()
set(CPACK_PACKAGE_NAME vellisk)
set(CPACK_PACKAGE_VENDOR "the Vellisk developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rebuild PlayStation CD images after a game's files changed")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Vellisk lays a PlayStation game's files out from a plain-text file list,\n"
       "writes the file table into the game's boot executable, and builds the CD\n"
       "image with its own disc tools, buildcd and stripiso.\n"
       "\n"
       "ripcd takes a disc image (a cue sheet with raw tracks, a raw .bin or a .iso)\n"
       "apart into a folder that Vellisk builds from: an unchanged rip rebuilds byte\n"
       "for byte, and a file made longer moves the files after it, the table\n"
       "following. sectrim strips CD-XA streams to 2336-byte sectors.")
# cpack installs what was built: its preinstall step would otherwise build every target first,
# tests and all, where make dist has built the packaged programs alone.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/dist) # cpack -B DIR puts them elsewhere
set(CPACK_STRIP_FILES ON)
configure_file(${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake.in ${CMAKE_BINARY_DIR}/package/reproducible.cmake
               @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package/reproducible.cmake)
include(CPack)
