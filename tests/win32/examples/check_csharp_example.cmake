# Checks the zip's examples/Taglens.cs for one width as far as Mono on Linux
# can: it compiles (mcs, warnings as errors) with record_offsets.cs for the
# platforms of that width (x86; x64 and AnyCPU), whose output under mono
# must give the records' field offsets and sizes that the C compiler of the
# width gives from taglens.h (record_offsets.exe, run under Wine), and a
# DllImport for every export of the header, once, with its number of
# arguments, the StdCall convention, and for those that take a path no
# best-fit mapping and an exception for a character the ANSI code page
# lacks. Mono runs every program as the 64-bit process it is, so on x86 the
# size of TiffTagInfo (which holds a pointer) is the C compiler's alone:
# the offsets are compared, and the size is the text's offset and 4.
# Run with -DMCS -DMONO -DWINE -DWIDTH=<x86|x64> -DSOURCE=<Taglens.cs> -DCHECK=<record_offsets.cs>
# -DOFFSETS_PROGRAM=<record_offsets.exe> -DHEADER=<taglens.h> -DDIR=<folder>.
include(${CMAKE_CURRENT_LIST_DIR}/header_exports.cmake)
taglens_header_exports(${HEADER} exports path_exports)
foreach(tool MCS MONO)
    if(NOT ${tool})
        message(FATAL_ERROR "${tool} not found: install mono-mcs and mono-runtime")
    endif()
endforeach()
file(MAKE_DIRECTORY ${DIR})

execute_process(COMMAND ${WINE} ${OFFSETS_PROGRAM} OUTPUT_VARIABLE c RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OFFSETS_PROGRAM} failed")
endif()
string(REPLACE "\r" "" c "${c}")
string(REGEX MATCHALL "Tiff[A-Za-z]+Info [^\n]*" c_records "${c}")
string(REGEX MATCH "pointer ([0-9]+)" ignored "${c}")
set(c_pointer ${CMAKE_MATCH_1})

set(expected)
foreach(export ${exports})
    string(REGEX REPLACE " .*" "" name "${export}")
    list(FIND path_exports ${name} path_export)
    if(path_export GREATER -1)
        list(APPEND expected "import ${export} StdCall TAGLENS.dll BestFitMapping=False ThrowOnUnmappableChar=True")
    else()
        list(APPEND expected "import ${export} StdCall TAGLENS.dll")
    endif()
endforeach()

if(WIDTH STREQUAL x64)
    set(platforms x64 anycpu)
else()
    set(platforms x86)
endif()
foreach(platform ${platforms})
    set(program ${DIR}/record_offsets_${platform}.exe)
    execute_process(COMMAND ${MCS} -warnaserror+ -platform:${platform} -out:${program} ${SOURCE} ${CHECK}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "mcs -platform:${platform} failed on ${SOURCE}")
    endif()
    execute_process(COMMAND ${MONO} ${program} OUTPUT_VARIABLE csharp RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "mono ${program} failed")
    endif()
    string(REGEX MATCHALL "Tiff[A-Za-z]+Info [^\n]*" csharp_records "${csharp}")
    string(REGEX MATCH "pointer ([0-9]+)" ignored "${csharp}")
    set(records "${c_records}")
    if(NOT CMAKE_MATCH_1 STREQUAL c_pointer)
        # Mono's pointers are not the width's: the record with the pointer is
        # compared without its size, which the C side gives.
        string(REGEX REPLACE "(TiffTagInfo [^;]*) size [0-9]+" "\\1" csharp_records "${csharp_records}")
        string(REGEX REPLACE "(TiffTagInfo [^;]*) size [0-9]+" "\\1" records "${records}")
        if(NOT c_records MATCHES "TiffTagInfo [0-9 ]* 24 size 28")
            message(FATAL_ERROR "the C compiler's TiffTagInfo on ${WIDTH} is not 28 bytes with the text at 24: [${c_records}]")
        endif()
    endif()
    if(NOT csharp_records OR NOT csharp_records STREQUAL records)
        message(FATAL_ERROR "field offsets differ (${platform}):\n  C#: [${csharp_records}]\n  C:  [${records}]")
    endif()
    string(REGEX MATCHALL "import [^\n]*" imports "${csharp}")
    if(NOT imports STREQUAL expected)
        message(FATAL_ERROR "${SOURCE} imports\n  [${imports}]\nexpected from taglens.h\n  [${expected}]")
    endif()
    message(STATUS "${platform}: offsets ${csharp_records}")
endforeach()
message(STATUS "C on ${WIDTH}: ${c_records}; ${imports}")
