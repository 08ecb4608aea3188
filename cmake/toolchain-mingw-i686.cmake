# Cross-compiling for 32-bit Windows with Debian's mingw-w64 i686 compilers
# (package g++-mingw-w64-i686). Programs built with it run under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAGLENS_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
