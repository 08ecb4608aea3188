# Builds the zip's examples/*.c as a MinGW user does, against its
# include/ and one width's lib/libTAGLENS.dll.a, into DIR beside that
# width's TAGLENS.dll, and tests/win32/examples/record_offsets.c the same
# way.
# Run with -DCC=<i686-w64-mingw32-gcc or x86_64-w64-mingw32-gcc> -DZIP_ROOT=<unpacked zip>
# -DZIP_WIDTH_ROOT=<its folder of the width's bin/ and lib/> -DOFFSETS=<record_offsets.c> -DDIR=<folder>.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(GLOB examples ${ZIP_ROOT}/examples/*.c)
if(NOT examples)
    message(FATAL_ERROR "no C examples in ${ZIP_ROOT}/examples")
endif()
foreach(source ${examples} ${OFFSETS})
    get_filename_component(name ${source} NAME_WE)
    execute_process(COMMAND ${CC} -std=c99 -Wall -Wextra -Werror -static ${source} -I ${ZIP_ROOT}/include
                            -L ${ZIP_WIDTH_ROOT}/lib -lTAGLENS -loleaut32 -o ${DIR}/${name}.exe
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot build ${source}")
    endif()
    message(STATUS "built ${name}.exe")
endforeach()
file(COPY ${ZIP_WIDTH_ROOT}/bin/TAGLENS.dll DESTINATION ${DIR})
