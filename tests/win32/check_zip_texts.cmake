# The zip's text files as Windows editors (and VB6) want them: every one
# (by its extension) with CRLF line ends, and nothing else changed:
# LICENSE.txt is LICENSE, the header, the x86 .def and each file of
# examples/ their sources, and README.txt carries the copyright line.
# Run with -DROOT=<unpacked zip> -DSOURCE=<source tree> -DCOPYRIGHT=<line>.
# file(READ) drops carriage returns, so the line ends are judged in hex.
function(check_crlf path)
    file(READ ${path} hex HEX)
    string(REGEX REPLACE "(..)" "\\1 " bytes "${hex}")
    if(bytes MATCHES "(^|[^d] |[^0]d )0a ")
        message(FATAL_ERROR "${path} has a line end that is not CR LF")
    endif()
endfunction()

set(pairs "LICENSE.txt=LICENSE" "include/taglens.h=include/taglens.h" "lib/TAGLENS.def=src/frame/TAGLENS.def")
file(GLOB examples RELATIVE ${SOURCE} ${SOURCE}/examples/*)
foreach(example ${examples})
    list(APPEND pairs "${example}=${example}")
endforeach()
foreach(pair ${pairs})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 shipped)
    list(GET pair 1 source)
    check_crlf(${ROOT}/${shipped})
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files --ignore-eol ${ROOT}/${shipped} ${SOURCE}/${source}
        RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${shipped} is not ${source} with CR LF line ends")
    endif()
endforeach()
file(GLOB_RECURSE texts RELATIVE ${ROOT} ${ROOT}/*.txt ${ROOT}/*.h ${ROOT}/*.def ${ROOT}/*.c ${ROOT}/*.cs
     ${ROOT}/*.bas ${ROOT}/*.py)
foreach(text ${texts})
    check_crlf(${ROOT}/${text})
endforeach()
file(READ ${ROOT}/README.txt readme)
string(FIND "${readme}" "${COPYRIGHT}" at)
if(at LESS 0)
    message(FATAL_ERROR "README.txt lacks \"${COPYRIGHT}\"")
endif()
message(STATUS "CR LF: ${texts}; as in the source: ${pairs}")
