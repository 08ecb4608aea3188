# Fails unless taglens.exe (under Wine) prints what the Linux build prints
# for `list --json`, `size --json`, `fix --dry-run --json` and `check --json` over every
# file of SAMPLES, apart from Windows' CRLF line ends: the same JSON, the
# same messages on stderr and the same exit status. Both run in SAMPLES on
# the bare file names, so the names in the output are the same too.
# Run with -DLINUX_TOOL=<taglens> -DWINDOWS_TOOL=<taglens.exe> -DSAMPLES=<folder>.
if(NOT EXISTS "${LINUX_TOOL}")
    message("no Linux build of the tool at ${LINUX_TOOL}: build the native preset first")
    return()
endif()
file(GLOB files RELATIVE "${SAMPLES}" "${SAMPLES}/*")
list(SORT files)
list(LENGTH files count)
if(count EQUAL 0)
    message(FATAL_ERROR "no files in ${SAMPLES}")
endif()

set(failures "")
foreach(command "list;--json" "size;--json;--ifds;4294967295" "fix;--dry-run;--json" "check;--json")
    execute_process(COMMAND ${LINUX_TOOL} ${command} ${files} WORKING_DIRECTORY "${SAMPLES}"
                    OUTPUT_VARIABLE linux_out ERROR_VARIABLE linux_err RESULT_VARIABLE linux_status)
    execute_process(COMMAND wine ${WINDOWS_TOOL} ${command} ${files} WORKING_DIRECTORY "${SAMPLES}"
                    OUTPUT_VARIABLE windows_out ERROR_VARIABLE windows_err RESULT_VARIABLE windows_status)
    string(REPLACE "\r\n" "\n" windows_out "${windows_out}")
    string(REPLACE "\r\n" "\n" windows_err "${windows_err}")
    string(REPLACE ";" " " name "${command}")
    string(LENGTH "${linux_out}" bytes)
    if(bytes LESS 1000)
        list(APPEND failures "${name}: the Linux build printed only ${bytes} bytes")
    endif()
    foreach(part out err status)
        if(NOT "${linux_${part}}" STREQUAL "${windows_${part}}")
            string(REPLACE " " "_" stem "${name}_${part}")
            file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${stem}.linux" "${linux_${part}}")
            file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${stem}.windows" "${windows_${part}}")
            list(APPEND failures "${name}: ${part} differs (see ${CMAKE_CURRENT_BINARY_DIR}/${stem}.linux and .windows)")
        endif()
    endforeach()
endforeach()

if(failures)
    string(REPLACE ";" "\n  " failures "${failures}")
    message(FATAL_ERROR "taglens.exe and the Linux taglens differ over ${count} files:\n  ${failures}")
endif()
message(STATUS "the same output over ${count} files of ${SAMPLES}")
