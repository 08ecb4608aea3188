# The notices of the libraries whose code the packages carry inside their
# binaries, each taken from the licence file its Debian package installs,
# so that a new version of a library brings its own words.
#
# TAGLENS_THIRD_PARTY is the one table of them: key, name, where its
# licence is, which archives of a link are its code, and which folders of
# includes are its headers (tests/package/check_link_notices.cmake reads a
# link map and the tool's sources against these two). The licence is either the
# paragraph of a Debian machine-readable copyright file whose Files field
# is the pattern given ("debian:<pattern>"), or the text between two lines
# of a free-form one ("between:<first line>:<last line>").
#
# taglens_third_party_notices(KEYS...) sets, for the keys given:
#   TAGLENS_THIRD_PARTY_TEXT       the plain-text notices, for
#                                  THIRD-PARTY-NOTICES.txt
#   TAGLENS_THIRD_PARTY_COPYRIGHT  the same as paragraphs of Debian's
#                                  copyright format, for the .deb: the
#                                  program's Files paragraph (with
#                                  TAGLENS_COPYRIGHT_HOLDER) and one
#                                  License paragraph per licence
# The GCC run time's licence is in the documentation of the package that
# ships libstdc++, whichever compiler drives the link (clang links the
# same libstdc++ as gcc does).
if(WIN32)
    set(TAGLENS_GCC_COPYRIGHT /usr/share/doc/gcc-mingw-w64-base/copyright)
else()
    set(TAGLENS_GCC_COPYRIGHT /usr/share/doc/libstdc++6/copyright)
endif()
set(TAGLENS_THIRD_PARTY
    "cli11|CLI11|/usr/share/doc/libcli11-dev/copyright|debian:*||CLI/"
    "json|nlohmann/json|/usr/share/doc/nlohmann-json3-dev/copyright|debian:*||nlohmann/"
    "fmt|fmt|/usr/share/doc/libfmt-dev/copyright|debian:*|libtaglens_fmt.a|fmt/"
    "gcc|the GCC run time libraries, libgcc and libstdc++|${TAGLENS_GCC_COPYRIGHT}|between:GCC RUNTIME LIBRARY EXCEPTION:requirements of the license of GCC.|libgcc.a,libgcc_eh.a,libstdc++.a,libsupc++.a|"
    "mingw|the mingw-w64 run time|/usr/share/doc/mingw-w64-common/copyright|debian:*|libmingw32.a,libmingwex.a,libmoldname.a|"
    "winpthreads|mingw-w64's winpthreads|/usr/share/doc/mingw-w64-common/copyright|debian:mingw-w64-libraries/winpthreads/*|libwinpthread.a,libpthread.a|")

# taglens_third_party_entry(KEY PREFIX): PREFIX_NAME, _FILE, _SOURCE,
# _ARCHIVES and _HEADERS of the table's row for KEY.
function(taglens_third_party_entry key prefix)
    foreach(row ${TAGLENS_THIRD_PARTY})
        string(REPLACE "|" ";" fields "${row}")
        list(GET fields 0 row_key)
        if(row_key STREQUAL key)
            list(GET fields 1 name)
            list(GET fields 2 file)
            list(GET fields 3 source)
            list(GET fields 4 archives)
            list(GET fields 5 headers)
            string(REPLACE "," ";" archives "${archives}")
            set(${prefix}_HEADERS "${headers}" PARENT_SCOPE)
            set(${prefix}_NAME "${name}" PARENT_SCOPE)
            set(${prefix}_FILE "${file}" PARENT_SCOPE)
            set(${prefix}_SOURCE "${source}" PARENT_SCOPE)
            set(${prefix}_ARCHIVES "${archives}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "no third-party library ${key} in TAGLENS_THIRD_PARTY")
endfunction()

# taglens_third_party_keys(OUT): the keys of the table.
function(taglens_third_party_keys out)
    set(keys)
    foreach(row ${TAGLENS_THIRD_PARTY})
        string(REGEX MATCH "^[^|]+" key "${row}")
        list(APPEND keys ${key})
    endforeach()
    set(${out} ${keys} PARENT_SCOPE)
endfunction()

# The paragraph of TEXT that starts at AT, without its final blank line.
function(taglens_paragraph text at variable)
    string(SUBSTRING "${text}" ${at} -1 rest)
    string(FIND "${rest}" "\n\n" end)
    if(end GREATER -1)
        string(SUBSTRING "${rest}" 0 ${end} rest)
    endif()
    set(${variable} "${rest}" PARENT_SCOPE)
endfunction()

# A field of a Debian copyright paragraph: its first line in VARIABLE,
# its continuation lines (one space or tab in) in VARIABLE_MORE, as they are.
function(taglens_field paragraph field variable)
    set(first "")
    set(more "")
    string(FIND "\n${paragraph}\n" "\n${field}: " at)
    if(at GREATER -1)
        string(LENGTH "${field}: " skip)
        math(EXPR at "${at} + ${skip} + 1")
        string(SUBSTRING "\n${paragraph}\n" ${at} -1 rest)
        string(FIND "${rest}" "\n" end)
        string(SUBSTRING "${rest}" 0 ${end} first)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${rest}" ${end} -1 rest)
        # Continuation lines start with a space or a tab.
        while(rest MATCHES "^[ \t]")
            string(FIND "${rest}" "\n" end)
            string(SUBSTRING "${rest}" 0 ${end} line)
            string(APPEND more "${line}\n")
            math(EXPR end "${end} + 1")
            string(SUBSTRING "${rest}" ${end} -1 rest)
        endwhile()
        string(REGEX REPLACE "\n$" "" more "${more}")
    endif()
    set(${variable} "${first}" PARENT_SCOPE)
    set(${variable}_MORE "${more}" PARENT_SCOPE)
endfunction()

# taglens_third_party_licence(KEY COPYRIGHT LICENCE_NAME LICENCE_TEXT):
# the library's copyright lines, its licence's short name and its text
# (Debian's layout: one space in, "." for an empty line).
function(taglens_third_party_licence key copyright_out name_out text_out)
    taglens_third_party_entry(${key} entry)
    if(NOT EXISTS "${entry_FILE}")
        message(FATAL_ERROR "${entry_FILE}, the licence of ${entry_NAME}, is missing: install its package")
    endif()
    file(READ "${entry_FILE}" text)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${entry_FILE}")
    if(entry_SOURCE MATCHES "^between:([^:]+):(.+)$")
        set(first "${CMAKE_MATCH_1}")
        set(last "${CMAKE_MATCH_2}")
        string(FIND "${text}" "\n${first}\n" start)
        string(FIND "${text}" "${last}" end)
        if(start LESS 0 OR end LESS start)
            message(FATAL_ERROR "${entry_FILE} holds no \"${first}\" ... \"${last}\"")
        endif()
        string(LENGTH "${last}" last_length)
        math(EXPR length "${end} + ${last_length} - ${start} - 1")
        math(EXPR start "${start} + 1")
        string(SUBSTRING "${text}" ${start} ${length} body)
        if(body MATCHES "\nCopyright \\(C\\) ([^\n]*)")
            set(copyright "${CMAKE_MATCH_1}")
        endif()
        set(name "GPL-3+ with GCC-exception-3.1")
        string(APPEND body "\n\nThe GNU General Public License, version 3, is at "
                            "https://www.gnu.org/licenses/gpl-3.0.txt.")
        string(REGEX REPLACE "\n\n" "\n.\n" body "${body}")
        string(REGEX REPLACE "\n([^\n])" "\n \\1" body "\n${body}")
        string(REGEX REPLACE "^\n" "" body "${body}")
    else()
        string(REGEX REPLACE "^debian:" "" pattern "${entry_SOURCE}")
        string(FIND "\n${text}" "\nFiles: ${pattern}\n" at)
        if(at LESS 0)
            message(FATAL_ERROR "${entry_FILE} has no \"Files: ${pattern}\" paragraph")
        endif()
        taglens_paragraph("${text}" ${at} stanza)
        taglens_field("${stanza}" Copyright copyright)
        if(copyright_MORE)
            string(APPEND copyright "\n${copyright_MORE}")
        endif()
        taglens_field("${stanza}" License name)
        set(body "${name_MORE}")
        if(body STREQUAL "")
            # The text is in a paragraph of its own, "License: NAME".
            string(FIND "\n${text}" "\n\nLicense: ${name}\n" at)
            if(at LESS 0)
                message(FATAL_ERROR "${entry_FILE} has no text for the licence ${name}")
            endif()
            math(EXPR at "${at} + 1")
            taglens_paragraph("${text}" ${at} paragraph)
            taglens_field("${paragraph}" License licence)
            set(body "${licence_MORE}")
        endif()
    endif()
    set(${copyright_out} "${copyright}" PARENT_SCOPE)
    set(${name_out} "${name}" PARENT_SCOPE)
    set(${text_out} "${body}" PARENT_SCOPE)
endfunction()

function(taglens_third_party_notices)
    set(plain "")
    set(copyrights "")
    set(names "")
    set(carried "")
    set(paragraphs "")
    foreach(key ${ARGN})
        taglens_third_party_entry(${key} entry)
        taglens_third_party_licence(${key} copyright name body)
        # Plain text: the lines one space in become flush, "." empty.
        string(REGEX REPLACE "\n[ \t]+" "\n" plain_copyright "${copyright}")
        # (No ^ here: CMake matches it again after each replacement.)
        string(REPLACE "\n " "\n" plain_body "\n${body}\n")
        string(REPLACE "\n.\n" "\n\n" plain_body "${plain_body}")
        string(REPLACE "\n.\n" "\n\n" plain_body "${plain_body}")
        string(STRIP "${plain_body}" plain_body)
        string(APPEND plain "${entry_NAME}\n" "Copyright: ${plain_copyright}\n"
                            "Licence: ${name}\n\n${plain_body}\n\n\n")
        string(REGEX REPLACE "\n[ \t]+" "\n " copyright "${copyright}")
        string(APPEND copyrights "\n ${copyright}")
        list(APPEND carried "${entry_NAME} (${name})")
        # One paragraph per licence; the project's own Expat is in the
        # copyright file already.
        list(FIND names "${name}" seen)
        if(seen EQUAL -1 AND NOT name STREQUAL "Expat")
            string(APPEND paragraphs "\nLicense: ${name}\n${body}\n")
        endif()
        list(APPEND names "${name}")
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(REMOVE_ITEM names Expat)
    list(JOIN names " and " licences)
    list(JOIN carried ", " carried)
    set(TAGLENS_THIRD_PARTY_TEXT "${plain}" PARENT_SCOPE)
    string(CONCAT debian
        "\nFiles: usr/bin/taglens\nCopyright: ${TAGLENS_COPYRIGHT_HOLDER}${copyrights}\n"
        "License: Expat and ${licences}\n"
        "Comment: The taglens program carries, built in, the code of ${carried}.\n${paragraphs}")
    set(TAGLENS_THIRD_PARTY_COPYRIGHT "${debian}" PARENT_SCOPE)
endfunction()
