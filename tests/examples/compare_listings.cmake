# Runs the C example and the Python one on every TIFF file of FOLDERS and
# fails unless their output and exit status agree, byte for byte, for each.
# The Python script runs once as a program, on the first file and on a
# missing one; the rest go through its functions in one process
# (list_many.py). A missing folder fails, naming it.
# Run with -DPYTHON -DLIBRARY=<libtaglens.so> -DSCRIPT=<taglens_ctypes.py>
# -DLIST_MANY=<list_many.py> -DC_EXAMPLE=<list_file> -DFOLDERS=<folder;...>
# -DDIR=<folder for the listings>.
get_filename_component(SCRIPT_FOLDER ${SCRIPT} DIRECTORY)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(files)
foreach(folder ${FOLDERS})
    if(NOT IS_DIRECTORY ${folder})
        message(FATAL_ERROR "the test data folder ${folder} is missing")
    endif()
    file(GLOB found ${folder}/*.tif ${folder}/*.tiff)
    if(NOT found)
        message(FATAL_ERROR "no TIFF files in ${folder}")
    endif()
    list(APPEND files ${found})
endforeach()

# As a program: the first file, and a file that does not exist.
list(GET files 0 first)
foreach(file ${first} ${DIR}/no-such-file.tif)
    execute_process(COMMAND ${C_EXAMPLE} ${file} OUTPUT_VARIABLE c_output ERROR_VARIABLE c_errors
        RESULT_VARIABLE c_status)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TAGLENS_LIBRARY=${LIBRARY} ${PYTHON} ${SCRIPT} ${file}
        OUTPUT_VARIABLE python_output ERROR_VARIABLE python_errors RESULT_VARIABLE python_status)
    if(NOT c_status STREQUAL python_status OR NOT c_output STREQUAL python_output
       OR NOT c_errors STREQUAL python_errors)
        message(FATAL_ERROR "${file}: the C example exits ${c_status} with\n${c_output}${c_errors}\n"
                            "the Python one ${python_status} with\n${python_output}${python_errors}")
    endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env TAGLENS_LIBRARY=${LIBRARY}
                        ${PYTHON} ${LIST_MANY} ${SCRIPT_FOLDER} ${DIR} ${files}
    ERROR_VARIABLE python_errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "list_many.py failed (${status}):\n${python_errors}")
endif()
set(lines 0)
foreach(file ${files})
    get_filename_component(name ${file} NAME)
    execute_process(COMMAND ${C_EXAMPLE} ${file} OUTPUT_FILE ${DIR}/${name}.c.txt
        ERROR_VARIABLE c_errors RESULT_VARIABLE c_status)
    file(READ ${DIR}/${name}.python.status python_status)
    if(NOT c_status STREQUAL python_status)
        message(FATAL_ERROR "${name}: the C example exits ${c_status}, the Python one ${python_status}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/${name}.c.txt ${DIR}/${name}.python.txt
        RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${name}: the listings differ: see ${DIR}/${name}.*.txt")
    endif()
    file(STRINGS ${DIR}/${name}.c.txt listed)
    list(LENGTH listed count)
    math(EXPR lines "${lines} + ${count}")
endforeach()
list(LENGTH files count)
if(lines EQUAL 0)
    message(FATAL_ERROR "the C example listed nothing")
endif()
message(STATUS "${count} files, ${lines} equal lines")
