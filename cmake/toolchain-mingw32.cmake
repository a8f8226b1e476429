# 32-bit Windows with MinGW-w64. The posix-thread variant is needed: GoogleTest uses std::mutex,
# which the win32-thread variant lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# Debian's MinGW root, and the libraries scripts/mingw-libs builds from Debian's sources (into
# /opt/vellisk-mingw, or the folder VELLISK_MINGW_LIBS names when the build is configured).
if(DEFINED ENV{VELLISK_MINGW_LIBS})
  set(VELLISK_MINGW_LIBS $ENV{VELLISK_MINGW_LIBS})
else()
  set(VELLISK_MINGW_LIBS /opt/vellisk-mingw)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 ${VELLISK_MINGW_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Tests run under Wine; the wrapper keeps one prefix per build tree.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
