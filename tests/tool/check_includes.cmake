# Fails when an include of the tool's sources runs against their rooms
# (each folder of command-line/ has its rule in its README.md): an
# operating system's header outside platform/, the library's header
# outside reading/, or an include into a room that the including one may
# not use. Run with -DSOURCE=<command-line>.
cmake_minimum_required(VERSION 3.20)
set(may_include_cli cli output reading batch platform)
set(may_include_output output reading batch platform)
set(may_include_reading reading batch platform)
set(may_include_batch batch platform)
set(may_include_platform platform)
# The headers of POSIX and Windows themselves, as opposed to the C and C++
# standard libraries'.
set(os_header "^(windows|winbase|oleauto|shellapi|io|fcntl|unistd|poll|spawn|signal|csignal|dirent|pwd|direct|process)\\.h$|^csignal$|^sys/")

file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/*.h ${SOURCE}/*.cpp)
set(wrong "")
foreach(source ${sources})
    string(REGEX MATCH "^[^/]+" room "${source}")
    if(NOT DEFINED may_include_${room})
        list(APPEND wrong "${source}: not in any room")
        continue()
    endif()
    file(STRINGS ${SOURCE}/${source} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
        if(header MATCHES "${os_header}" AND NOT room STREQUAL "platform")
            list(APPEND wrong "${source}: the system header ${header} outside platform/")
        elseif(header STREQUAL "taglens.h" AND NOT room STREQUAL "reading")
            list(APPEND wrong "${source}: taglens.h outside reading/")
        elseif(header MATCHES "^(cli|output|reading|batch|platform)/")
            string(REGEX MATCH "^[^/]+" target "${header}")
            if(NOT target IN_LIST may_include_${room})
                list(APPEND wrong "${source}: ${room}/ may not include ${header}")
            endif()
            # One platform's headers are for its own files (platform/win32/,
            # entry_win32.cpp) alone.
            foreach(system posix win32)
                if(header MATCHES "^platform/${system}/" AND NOT source MATCHES "[/_]${system}[/_.]")
                    list(APPEND wrong "${source}: includes ${header}, another platform's")
                endif()
            endforeach()
        endif()
    endforeach()
endforeach()

list(LENGTH sources count)
if(count EQUAL 0)
    message(FATAL_ERROR "no sources in ${SOURCE}")
endif()
if(wrong)
    string(REPLACE ";" "\n  " wrong "${wrong}")
    message(FATAL_ERROR "includes against the rooms:\n  ${wrong}")
endif()
message(STATUS "${count} files, every include along the rooms")
