# Cross-compiling for 64-bit Windows with Debian's mingw-w64 x86_64
# compilers (package g++-mingw-w64-x86-64). Programs built with it run under
# 64-bit Wine (package wine64).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAGLENS_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw.cmake)
