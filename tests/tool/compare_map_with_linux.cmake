# Fails unless taglens.exe (under Wine) writes, byte for byte, the page the
# Linux build writes with `map FILE -o PAGE`, for each of FILES in SAMPLES,
# and says the same on stderr with the same exit status. Both run in
# SAMPLES on the bare file name, so the name on the page is the same too.
# (A page a file: each start of Wine takes seconds, so a few files that
# between them hold every part of a page, not all of them.)
# Run with -DLINUX_TOOL=<taglens> -DWINDOWS_TOOL=<taglens.exe>
#          -DSAMPLES=<folder> -DFILES=<names,...> -DOUT=<folder for the pages>.
if(NOT EXISTS "${LINUX_TOOL}")
    message("no Linux build of the tool at ${LINUX_TOOL}: build the native preset first")
    return()
endif()
string(REPLACE "," ";" files "${FILES}")
list(LENGTH files count)
foreach(name ${files})
    if(NOT EXISTS "${SAMPLES}/${name}")
        message(FATAL_ERROR "no ${name} in ${SAMPLES}")
    endif()
endforeach()
file(MAKE_DIRECTORY "${OUT}")

set(failures "")
set(pages 0)
foreach(name ${files})
    set(linux_page "${OUT}/${name}.linux.html")
    set(windows_page "${OUT}/${name}.windows.html")
    file(REMOVE "${linux_page}" "${windows_page}")
    execute_process(COMMAND ${LINUX_TOOL} map ${name} -o ${linux_page} WORKING_DIRECTORY "${SAMPLES}"
                    ERROR_VARIABLE linux_err RESULT_VARIABLE linux_status)
    execute_process(COMMAND wine ${WINDOWS_TOOL} map ${name} -o ${windows_page} WORKING_DIRECTORY "${SAMPLES}"
                    ERROR_VARIABLE windows_err RESULT_VARIABLE windows_status)
    string(REPLACE "\r\n" "\n" windows_err "${windows_err}")
    if(NOT "${linux_status}" STREQUAL "${windows_status}" OR NOT "${linux_err}" STREQUAL "${windows_err}")
        list(APPEND failures "${name}: exit ${linux_status} / ${windows_status}, stderr '${linux_err}' / '${windows_err}'")
    elseif(EXISTS "${linux_page}")
        file(SHA256 "${linux_page}" linux_sum)
        if(NOT EXISTS "${windows_page}")
            list(APPEND failures "${name}: taglens.exe wrote no page")
        else()
            file(SHA256 "${windows_page}" windows_sum)
            if(NOT linux_sum STREQUAL windows_sum)
                list(APPEND failures "${name}: the pages differ (${linux_page}, ${windows_page})")
            endif()
            math(EXPR pages "${pages} + 1")
        endif()
    endif()
endforeach()

if(pages EQUAL 0)
    list(APPEND failures "the Linux build wrote no page for any of the ${count} files")
endif()
if(failures)
    string(REPLACE ";" "\n  " failures "${failures}")
    message(FATAL_ERROR "taglens.exe and the Linux taglens map differently:\n  ${failures}")
endif()
message(STATUS "the same page for ${pages} of ${count} files of ${SAMPLES}")
