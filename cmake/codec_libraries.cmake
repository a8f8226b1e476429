# The compression libraries of the tools, as targets of one name in both builds:
#   vellisk::lzma  liblzma: a CHD's LZMA hunks (ripcd), a patch's LZMA sections (patchcd)
#   vellisk::flac  libFLAC: a CHD's FLAC hunks (ripcd)
# The native build takes Debian's packages. The Windows build takes the static libraries that
# scripts/mingw-libs builds from Debian's sources into /opt/vellisk-mingw (the toolchain file
# searches there): Debian ships neither for MinGW. A native build without libFLAC's package
# leaves vellisk::flac undefined, and ripcd names the conversion of such a CHD instead.
find_package(LibLZMA)
if(LibLZMA_FOUND)
  add_library(vellisk::lzma INTERFACE IMPORTED)
  target_link_libraries(vellisk::lzma INTERFACE LibLZMA::LibLZMA)
  if(VELLISK_WIN32)
    target_compile_definitions(vellisk::lzma INTERFACE LZMA_API_STATIC)
  endif()
endif()

if(VELLISK_WIN32)
  find_path(VELLISK_FLAC_INCLUDE FLAC/stream_decoder.h)
  find_library(VELLISK_FLAC_LIBRARY NAMES libFLAC.a FLAC)
  if(VELLISK_FLAC_INCLUDE AND VELLISK_FLAC_LIBRARY)
    add_library(vellisk::flac STATIC IMPORTED)
    set_target_properties(vellisk::flac PROPERTIES IMPORTED_LOCATION ${VELLISK_FLAC_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${VELLISK_FLAC_INCLUDE} INTERFACE_COMPILE_DEFINITIONS FLAC__NO_DLL)
  endif()
  if(NOT TARGET vellisk::lzma OR NOT TARGET vellisk::flac)
    message(FATAL_ERROR "the Windows build needs liblzma and libFLAC built for MinGW in "
      "${VELLISK_MINGW_LIBS}: run scripts/bootstrap (as root), which builds them with "
      "scripts/mingw-libs")
  endif()
else()
  find_package(PkgConfig)
  if(PkgConfig_FOUND)
    pkg_check_modules(VELLISK_FLAC IMPORTED_TARGET flac)
  endif()
  if(VELLISK_FLAC_FOUND)
    add_library(vellisk::flac INTERFACE IMPORTED)
    target_link_libraries(vellisk::flac INTERFACE PkgConfig::VELLISK_FLAC)
  endif()
endif()
