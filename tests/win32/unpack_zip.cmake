# Makes the SDK zip and the debug zip with cpack, as scripts/package.sh
# does, and unpacks both into DIR/unpacked, where their one folder
# taglens-<version>-win32 takes the debug files beside the binaries, as a
# user puts them, for the tests that use it the way its users do.
# The zip holds the files of both Windows builds, which must both be built.
# Run with -DCPACK=<cpack> -DCONFIG=<CPackConfig.cmake> -DDIR=<folder> -DVERSION=<version>
# -DBUILDS=<x86 build folder;x64 build folder>.
foreach(build ${BUILDS})
    if(NOT EXISTS ${build}/cmake_install.cmake)
        message(FATAL_ERROR "${build} is not a configured build: the zip takes files from the win32 and "
                            "win64 builds (scripts/test-win32.sh builds both)")
    endif()
endforeach()
file(REMOVE_RECURSE ${DIR})
execute_process(COMMAND ${CPACK} -G ZIP --config ${CONFIG} -B ${DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cpack failed")
endif()
file(GLOB zips ${DIR}/taglens-*-win32.zip)
list(LENGTH zips count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one taglens-<version>-win32.zip in ${DIR}, found [${zips}]")
endif()
file(MAKE_DIRECTORY ${DIR}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zips} WORKING_DIRECTORY ${DIR}/unpacked
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${zips}")
endif()
message(STATUS "unpacked ${zips}")

set(debug_zip ${DIR}/taglens-${VERSION}-win32-debug.zip)
if(NOT EXISTS ${debug_zip})
    message(FATAL_ERROR "cpack made no ${debug_zip}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${debug_zip} WORKING_DIRECTORY ${DIR}/unpacked
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${debug_zip}")
endif()
message(STATUS "unpacked ${debug_zip}")
