# Builds tests/win32/msvc_caller.c for the MSVC ABI of one width from the
# unpacked SDK zip (clang --target=i686-pc-windows-msvc or
# x86_64-pc-windows-msvc, lld-link against that width's lib/TAGLENS.lib,
# include/taglens.h as shipped, no Windows SDK, no C run time; on x86 it
# is compiled once more as Visual C++ 2008 would, without <stdint.h>), and
# shows that the header stops a compile for another machine (ARM64). It runs
# the caller under Wine beside the width's TAGLENS.dll on each sample, and
# fails unless its output equals, byte for byte, that of the MinGW C caller
# run beside the same DLL.
# Run with -DCLANG -DLLD_LINK -DWIDTH=<x86|x64> -DWINE -DSOURCE=<msvc_caller.c>
# -DZIP_ROOT=<unpacked zip> -DZIP_WIDTH_ROOT=<its folder of the width's bin/ and lib/>
# -DKERNEL32=<libkernel32.a> -DOLEAUT32=<liboleaut32.a> -DMINGW_CALLER=<taglens_c_caller.exe>
# -DDIR=<folder> -DSAMPLES=<file;...>.
foreach(tool CLANG LLD_LINK)
    if(NOT ${tool})
        message(FATAL_ERROR "${tool} not found: install clang and lld")
    endif()
endforeach()
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "failed (${status}): ${command}")
    endif()
endfunction()

if(WIDTH STREQUAL x64)
    set(target x86_64-pc-windows-msvc)
    set(link_options /machine:x64)
else()
    set(target i686-pc-windows-msvc)
    # /safeseh:no: mingw-w64's import library objects carry no SafeSEH table.
    set(link_options /machine:x86 /safeseh:no)
endif()
run(${CLANG} --target=${target} -c -O2 -Wall -Wextra -Werror
    -I ${ZIP_ROOT}/include ${SOURCE} -o msvc_caller.obj)
if(WIDTH STREQUAL x86)
    # The same caller as Visual C++ 2008 compiles it (_MSC_VER 1500, which
    # has no <stdint.h>): a <stdint.h> that stops the compile shows that the
    # header takes its own types there.
    file(WRITE ${DIR}/no_stdint/stdint.h "#error Visual C++ 2008 has no stdint.h\n")
    run(${CLANG} --target=${target} -fms-compatibility-version=15.00 -c -O2 -Wall -Wextra -Werror
        -I ${DIR}/no_stdint -I ${ZIP_ROOT}/include ${SOURCE} -o msvc_2008_caller.obj)
    message(STATUS "compiled as Visual C++ 2008 (_MSC_VER 1500) without <stdint.h>")
endif()
# A program for a machine TAGLENS.dll is not built for stops at the header.
execute_process(COMMAND ${CLANG} --target=aarch64-pc-windows-msvc -fsyntax-only -I ${ZIP_ROOT}/include ${SOURCE}
    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(status EQUAL 0 OR NOT errors MATCHES "TAGLENS.dll exists for x86 and x64 Windows only")
    message(FATAL_ERROR "an ARM64 compile of ${SOURCE} was not stopped by the header:\n${errors}")
endif()
message(STATUS "an ARM64 compile stops at the header")
run(${LLD_LINK} /nologo /entry:start /subsystem:console /nodefaultlib ${link_options}
    msvc_caller.obj ${ZIP_WIDTH_ROOT}/lib/TAGLENS.lib ${KERNEL32} ${OLEAUT32} /out:msvc_caller.exe)
file(COPY ${ZIP_WIDTH_ROOT}/bin/TAGLENS.dll ${MINGW_CALLER} ${SAMPLES} DESTINATION ${DIR})
get_filename_component(mingw_caller ${MINGW_CALLER} NAME)

foreach(sample ${SAMPLES})
    get_filename_component(name ${sample} NAME)
    foreach(caller msvc_caller.exe ${mingw_caller})
        execute_process(COMMAND ${WINE} ${caller} ${name} WORKING_DIRECTORY ${DIR}
            OUTPUT_FILE ${DIR}/${name}.${caller}.txt RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${caller} ${name} failed (${status})")
        endif()
    endforeach()
    file(READ ${DIR}/${name}.msvc_caller.exe.txt msvc HEX)
    file(READ ${DIR}/${name}.${mingw_caller}.txt mingw HEX)
    if(mingw STREQUAL "")
        message(FATAL_ERROR "${mingw_caller} listed nothing for ${name}")
    endif()
    if(NOT msvc STREQUAL mingw)
        message(FATAL_ERROR "the listings of ${name} differ: see ${DIR}/${name}.*.txt")
    endif()
    file(STRINGS ${DIR}/${name}.msvc_caller.exe.txt lines)
    list(LENGTH lines count)
    message(STATUS "${name}: ${count} equal lines")
endforeach()
