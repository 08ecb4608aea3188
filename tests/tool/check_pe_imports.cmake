# Fails unless taglens.exe imports from TAGLENS.dll only the library's
# seven exports (the tool is a caller like any other), and otherwise only
# from DLLs that Windows itself ships: no C or C++ run-time DLL of the
# compiler (libstdc++, libgcc, libwinpthread), which are linked in.
# Run with -DOBJDUMP=<i686-w64-mingw32-objdump> -DPROGRAM=<taglens.exe>.
cmake_minimum_required(VERSION 3.20)  # if(... IN_LIST ...)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "objdump -p failed on ${PROGRAM}")
endif()
string(REPLACE "[" "<" dump "${dump}")
string(REPLACE "]" ">" dump "${dump}")
set(failures "")

set(windows_dlls KERNEL32.DLL MSVCRT.DLL OLEAUT32.DLL)
set(library_exports CloseTIFF FixStripByteCounts GetHeader GetIFDCount
    GetTIFFWidth_Height_And_Resolution GetTag OpenTIFF)

string(REGEX MATCHALL "DLL Name: [^\n]+\n(\t[^\n]*\n)*" blocks "${dump}")
set(dlls "")
foreach(block ${blocks})
    string(REGEX MATCH "DLL Name: ([^\n]+)" ignored "${block}")
    string(TOUPPER "${CMAKE_MATCH_1}" dll)
    list(APPEND dlls ${dll})
    if(dll STREQUAL "TAGLENS.DLL")
        string(REGEX MATCHALL "\n\t[0-9a-f]+\t +[0-9]+ +[^\n]+" members "${block}")
        set(names "")
        foreach(member ${members})
            string(REGEX MATCH "[^ \t]+$" function "${member}")
            list(APPEND names ${function})
        endforeach()
        list(SORT names)
        if(NOT names STREQUAL library_exports)
            list(APPEND failures "imports [${names}] from TAGLENS.dll, expected [${library_exports}]")
        endif()
    elseif(NOT dll IN_LIST windows_dlls)
        list(APPEND failures "imports from ${dll}, which is not TAGLENS.dll nor one of [${windows_dlls}]")
    endif()
endforeach()
if(NOT "TAGLENS.DLL" IN_LIST dlls)
    list(APPEND failures "does not import TAGLENS.dll")
endif()

if(failures)
    string(REPLACE ";" "\n  " failures "${failures}")
    message(FATAL_ERROR "${PROGRAM}:\n  ${failures}")
endif()
message(STATUS "imports from: ${dlls}")
