# The debug zip unpacked over the SDK zip: each stripped binary of the SDK
# names its debug file in its .gnu_debuglink section, as gdb looks it up,
# and that file holds the debug information and the binary's symbols.
# Run with -DOBJDUMP=<objdump> -DROOT=<unpacked zips> -DFILES=<bin/X.debug;...>.
foreach(debug_file ${FILES})
    string(REGEX REPLACE "[.]debug$" "" binary ${debug_file})
    get_filename_component(debug_name ${debug_file} NAME)
    execute_process(COMMAND ${OBJDUMP} -h ${ROOT}/${binary} OUTPUT_VARIABLE sections RESULT_VARIABLE status)
    file(STRINGS ${ROOT}/${binary} link REGEX "^${debug_name}$")
    if(NOT status EQUAL 0 OR NOT sections MATCHES "[.]gnu_debuglink" OR NOT link)
        message(FATAL_ERROR "${binary} does not name ${debug_name} in a .gnu_debuglink section")
    endif()
    execute_process(COMMAND ${OBJDUMP} -h -t ${ROOT}/${debug_file} OUTPUT_VARIABLE contents RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT contents MATCHES "[.]debug_info" OR NOT contents MATCHES "[.]debug_line")
        message(FATAL_ERROR "${debug_file} holds no debug information")
    endif()
    # _GetTag@20 in an x86 DLL, GetTag in an x64 one.
    if(binary MATCHES "TAGLENS[.]dll$" AND NOT contents MATCHES "[ _]GetTag(@20)?\n")
        message(FATAL_ERROR "${debug_file} holds no symbol of the exports")
    endif()
    message(STATUS "${binary} -> ${debug_name}")
endforeach()
