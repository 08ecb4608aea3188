# Runs test programs under Wine beside the zip's TAGLENS.dll instead of the
# build tree's: Windows loads the DLL from the program's own folder first.
# Run with -DWINE=<wine> -DLIBRARY=<zip's TAGLENS.dll> -DDIR=<folder>
# -DPROGRAMS=<program;...>; fails when any of them does.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${LIBRARY} ${PROGRAMS} DESTINATION ${DIR})
foreach(program ${PROGRAMS})
    get_filename_component(name ${program} NAME)
    execute_process(COMMAND ${WINE} ${DIR}/${name} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name} failed beside the zip's TAGLENS.dll (${status})")
    endif()
endforeach()
