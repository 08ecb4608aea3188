# Fails unless the SDK zip holds exactly the expected files and folders:
# the DLL, both import libraries, the .def, the header and the readme, and
# bin/taglens.exe when the build has the tool.
# Run with -DZIP=<zip> -DWITH_TOOL=<0 or 1>.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list ${ZIP}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" found "${listing}")
list(SORT found)
set(expected README.txt bin/ bin/TAGLENS.dll include/ include/taglens.h
    lib/ lib/TAGLENS.def lib/TAGLENS.lib lib/libTAGLENS.dll.a)
if(WITH_TOOL)
    list(APPEND expected bin/taglens.exe)
endif()
list(SORT expected)
if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${ZIP} holds\n  [${found}]\nexpected\n  [${expected}]")
endif()
message(STATUS "${ZIP}: ${found}")
