# Runs test programs under Wine beside the zip's TAGLENS.dll instead of the
# build tree's: Windows loads the DLL from the program's own folder first.
# Run with -DWINE=<wine> -DLIBRARY=<zip's TAGLENS.dll> -DDIR=<folder>
# -DPROGRAMS=<program;...>; fails when any of them does.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${LIBRARY} ${PROGRAMS} DESTINATION ${DIR})
foreach(program ${PROGRAMS})
    get_filename_component(name ${program} NAME)
    # Once, on a loaded machine, Wine's launcher failed to start the program
    # at all ("Application could not be started", from ShellExecuteEx) and
    # ran it the next time: that failure, Wine's and not the program's, is
    # tried once more after a second. Any other failure fails at once.
    foreach(attempt 1 2)
        execute_process(COMMAND ${WINE} ${DIR}/${name} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE status
            OUTPUT_VARIABLE out ERROR_VARIABLE err)
        message("${out}${err}")
        if(status EQUAL 0 OR NOT "${out}${err}" MATCHES "Application could not be started")
            break()
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1)
    endforeach()
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name} failed beside the zip's TAGLENS.dll (${status})")
    endif()
endforeach()
