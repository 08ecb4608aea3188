# Checks the zip's examples/Taglens.cs as far as Mono on Linux can: it
# compiles (mcs, warnings as errors) with record_offsets.cs, whose output
# under mono must give the records' field offsets that the C compiler gives
# from taglens.h (record_offsets.exe, run under Wine), and a DllImport for
# every export of the header, once, with its number of arguments and the
# StdCall convention.
# Run with -DMCS -DMONO -DWINE -DSOURCE=<Taglens.cs> -DCHECK=<record_offsets.cs>
# -DOFFSETS_PROGRAM=<record_offsets.exe> -DHEADER=<taglens.h> -DDIR=<folder>.
include(${CMAKE_CURRENT_LIST_DIR}/header_exports.cmake)
taglens_header_exports(${HEADER} exports)
foreach(tool MCS MONO)
    if(NOT ${tool})
        message(FATAL_ERROR "${tool} not found: install mono-mcs and mono-runtime")
    endif()
endforeach()
file(MAKE_DIRECTORY ${DIR})

execute_process(COMMAND ${MCS} -warnaserror+ -out:${DIR}/record_offsets.exe ${SOURCE} ${CHECK}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "mcs failed on ${SOURCE}")
endif()
execute_process(COMMAND ${MONO} ${DIR}/record_offsets.exe OUTPUT_VARIABLE csharp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "mono record_offsets.exe failed")
endif()
execute_process(COMMAND ${WINE} ${OFFSETS_PROGRAM} OUTPUT_VARIABLE c RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OFFSETS_PROGRAM} failed")
endif()
string(REPLACE "\r" "" c "${c}")

string(REGEX MATCHALL "Tiff[A-Za-z]+Info [^\n]*" csharp_records "${csharp}")
string(REGEX MATCHALL "Tiff[A-Za-z]+Info [^\n]*" c_records "${c}")
if(NOT csharp_records OR NOT csharp_records STREQUAL c_records)
    message(FATAL_ERROR "field offsets differ:\n  C#: [${csharp_records}]\n  C:  [${c_records}]")
endif()

set(expected)
foreach(export ${exports})
    list(APPEND expected "import ${export} StdCall TAGLENS.dll")
endforeach()
string(REGEX MATCHALL "import [^\n]*" imports "${csharp}")
if(NOT imports STREQUAL expected)
    message(FATAL_ERROR "${SOURCE} imports\n  [${imports}]\ntaglens.h declares\n  [${expected}]")
endif()
message(STATUS "offsets ${c_records}; ${imports}")
