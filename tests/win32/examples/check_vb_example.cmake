# Checks what a script can check of the zip's examples/TAGLENS.bas without
# Visual Basic: every export of taglens.h is declared once, from
# "TAGLENS.dll", with the header's number of arguments, and nothing else is.
# Run with -DHEADER=<taglens.h> -DMODULE=<TAGLENS.bas>.
include(${CMAKE_CURRENT_LIST_DIR}/header_exports.cmake)
taglens_header_exports(${HEADER} expected)

file(STRINGS ${MODULE} lines REGEX "Declare ")
set(declared)
foreach(line ${lines})
    if(NOT line MATCHES "^Public Declare Function ([A-Za-z_]+) Lib \"TAGLENS.dll\" \\(([^)]*)\\) As Long$")
        message(FATAL_ERROR "not a declaration of a TAGLENS.dll function returning a Long:\n  ${line}")
    endif()
    set(name ${CMAKE_MATCH_1})
    string(REGEX REPLACE "[^,]" "" commas "${CMAKE_MATCH_2}")
    string(LENGTH "${commas}" count)
    math(EXPR count "${count} + 1")
    list(APPEND declared "${name} ${count}")
endforeach()
list(SORT declared)
if(NOT declared STREQUAL expected)
    message(FATAL_ERROR "${MODULE} declares\n  [${declared}]\ntaglens.h declares\n  [${expected}]")
endif()
message(STATUS "${MODULE}: ${declared}")
