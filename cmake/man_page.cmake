# Writes the manual taglens(1) from the program's own help, so that the two
# cannot drift: help2man reads `taglens --help` and `--version`, and each
# command's --help goes in as its own section. Run with -P:
#   -DTOOL=<taglens> -DHELP2MAN=<help2man> -DOUTPUT=<taglens.1.gz> -DWORK=<dir>
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
# The commands are the lines under "Subcommands:" up to the blank line.
string(REGEX MATCH "Subcommands:\n([^\n]+\n)+" listed "${help}")
string(REGEX MATCHALL "\n  [a-z]+ " names "${listed}")

set(include "[COMMANDS]\n")
foreach(name ${names})
    string(STRIP "${name}" name)
    execute_process(COMMAND ${TOOL} ${name} --help OUTPUT_VARIABLE command_help COMMAND_ERROR_IS_FATAL ANY)
    # Every command's help ends with the program's own footer: once is enough.
    string(FIND "${command_help}" "\n\n\nEvery command" footer)
    if(footer GREATER -1)
        string(SUBSTRING "${command_help}" 0 ${footer} command_help)
    endif()
    string(REPLACE "\\" "\\\\" command_help "${command_help}")
    string(APPEND include ".SS \"taglens ${name}\"\n.nf\n${command_help}\n.fi\n")
endforeach()
string(APPEND include "[SEE ALSO]\ntiffdump(1), tiffinfo(1)\n")
file(WRITE ${WORK}/taglens.h2m "${include}")

execute_process(
    COMMAND ${HELP2MAN} --no-info --section=1 --source=TAGLENS
            "--name=look inside little-endian TIFF files without decoding their images"
            --include=${WORK}/taglens.h2m --output=${WORK}/taglens.1 ${TOOL}
    COMMAND_ERROR_IS_FATAL ANY)
# Debian keeps manuals compressed; -n leaves the time out, so the bytes
# depend on the help alone.
execute_process(COMMAND gzip -n -9 -f -k ${WORK}/taglens.1 COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${WORK}/taglens.1.gz ${OUTPUT})
