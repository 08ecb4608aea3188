# What the two mingw-w64 cross-builds share (toolchain-mingw-i686.cmake and
# toolchain-mingw-x86_64.cmake set CMAKE_SYSTEM_PROCESSOR and
# TAGLENS_MINGW_PREFIX, then include this file).
set(CMAKE_SYSTEM_NAME Windows)

# The compilers of the POSIX thread model: their C++ library has std::mutex
# and std::thread, which GoogleTest needs; the DLL links that library, and
# the thread library under it, statically.
set(CMAKE_C_COMPILER ${TAGLENS_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAGLENS_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAGLENS_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${TAGLENS_MINGW_PREFIX}-dlltool)
set(CMAKE_OBJDUMP ${TAGLENS_MINGW_PREFIX}-objdump)

# Headers and libraries come from the mingw-w64 tree only; build tools from
# the host.
set(CMAKE_FIND_ROOT_PATH /usr/${TAGLENS_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest runs the Windows test programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
