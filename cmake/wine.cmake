# The environment of every program the Windows build runs under Wine: the
# prefix in the build folder, of the build's width (32-bit for x86, so that
# the x86 build runs as it does where only 32-bit Wine is installed), Wine
# quiet, and no offer to install Mono or Gecko. ctest takes the list as a
# test's ENVIRONMENT; the scripts source the same settings from
# wine-environment.sh in the build folder.
if(TAGLENS_WINDOWS_ARCH STREQUAL x64)
    set(TAGLENS_WINE_ARCH win64)
else()
    set(TAGLENS_WINE_ARCH win32)
endif()
set(TAGLENS_WINE_ENVIRONMENT
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    "WINEARCH=${TAGLENS_WINE_ARCH}"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=")

set(TAGLENS_WINE_EXPORTS "# Written by cmake/wine.cmake: the Wine environment of this build.\n")
foreach(setting IN LISTS TAGLENS_WINE_ENVIRONMENT)
    string(FIND "${setting}" "=" equals)
    string(SUBSTRING "${setting}" 0 ${equals} name)
    math(EXPR value_start "${equals} + 1")
    string(SUBSTRING "${setting}" ${value_start} -1 value)
    string(APPEND TAGLENS_WINE_EXPORTS "export ${name}='${value}'\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/wine-environment.sh "${TAGLENS_WINE_EXPORTS}")
