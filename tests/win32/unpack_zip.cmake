# Makes the SDK zip with cpack, as scripts/package.sh does, and unpacks it
# into DIR/unpacked for the tests that use it the way its users do.
# Run with -DCPACK=<cpack> -DCONFIG=<CPackConfig.cmake> -DDIR=<folder>.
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
