# What `cmake --install` puts where, and the packages cpack makes of it
# (scripts/package.sh writes them to build/packages/).
#
# Windows, the SDK zip taglens-<version>-win32.zip, made from both Windows
# builds (win32 and win64, TAGLENS_SDK_X86_BUILD and TAGLENS_SDK_X64_BUILD)
# whichever of them cpack is run from. The x86 build gives bin/TAGLENS.dll
# (stripped; the build tree keeps the DLL with its symbols), lib/TAGLENS.lib
# for MSVC-ABI linkers, lib/libTAGLENS.dll.a for MinGW, lib/TAGLENS.def,
# include/taglens.h and taglens_version.h (one header for both widths),
# examples/, README.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt, and
# bin/taglens.exe when the tool is built; the x64 build the same DLL,
# libraries and .def under x64/bin and x64/lib. Every text file has Windows
# line ends. Beside it, taglens-<version>-win32-debug.zip holds the debug
# information of the DLLs and the tool (bin/TAGLENS.dll.debug,
# bin/taglens.exe.debug, x64/bin/TAGLENS.dll.debug), which gdb finds
# through the link each binary keeps to its file.
#
# Linux, with GNUInstallDirs paths: lib/libtaglens.so.1 and its
# libtaglens.so link, include/taglens.h and taglens_version.h, the CMake
# package (lib/cmake/taglens, target taglens::taglens),
# lib/pkgconfig/taglens.pc, bin/taglens, the README with the manual of
# docs/, THIRD-PARTY-NOTICES.txt, and the licences in
# Debian's machine-readable copyright file; packed as
# taglens-<version>-Linux.tar.gz and taglens_<version>_amd64.deb.
#
# Nothing else is installed: tests, benchmarks, fuzz targets and the sample
# maker stay in the build tree.
include(GNUInstallDirs)

set(TAGLENS_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
include(${PROJECT_SOURCE_DIR}/cmake/third_party_notices.cmake)

# What the installed binaries carry of others' code (the C and C++ run
# times, linked in statically, and the tool's libraries), whose notices go
# with them: TAGLENS_NOTICE_KEYS, from cmake/third_party_notices.cmake's
# table. libtaglens.so carries none.
set(TAGLENS_NOTICE_KEYS)
if(WIN32)
    list(APPEND TAGLENS_NOTICE_KEYS gcc mingw winpthreads)
endif()
if(TARGET taglens_tool)
    list(APPEND TAGLENS_NOTICE_KEYS cli11 json fmt)
    if(NOT WIN32)
        list(APPEND TAGLENS_NOTICE_KEYS gcc)
    endif()
endif()
# The link maps that tests/win32 and tests/package read against the table.
foreach(target taglens taglens_tool)
    if(TARGET ${target})
        target_link_options(${target} PRIVATE -Wl,-Map=${CMAKE_BINARY_DIR}/${target}.map)
    endif()
endforeach()

if(WIN32)
    # Text files with Windows line ends (VB6 reads a module only so, and
    # Notepad before Windows 10 shows LF files on one line).
    function(taglens_install_crlf source destination)
        get_filename_component(name ${source} NAME)
        configure_file(${source} ${CMAKE_CURRENT_BINARY_DIR}/crlf/${destination}/${name} @ONLY NEWLINE_STYLE CRLF)
        install(FILES ${CMAKE_CURRENT_BINARY_DIR}/crlf/${destination}/${name} DESTINATION ${destination} ${ARGN})
    endfunction()

    # The files of this build's width, under TAGLENS_SDK_PREFIX.
    install(TARGETS taglens
        RUNTIME DESTINATION ${TAGLENS_SDK_PREFIX}${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${TAGLENS_SDK_PREFIX}${CMAKE_INSTALL_LIBDIR})
    install(FILES ${TAGLENS_MSVC_IMPORT_LIBRARY} DESTINATION ${TAGLENS_SDK_PREFIX}${CMAKE_INSTALL_LIBDIR})
    taglens_install_crlf(${TAGLENS_EXPORTS_DEF} ${TAGLENS_SDK_PREFIX}${CMAKE_INSTALL_LIBDIR})
    install(FILES ${TAGLENS_DLL_DEBUG_FILE} DESTINATION ${TAGLENS_SDK_PREFIX}${CMAKE_INSTALL_BINDIR} COMPONENT debug)

    # One zip from both builds: each build's cpack installs both.
    set(TAGLENS_SDK_X86_BUILD ${PROJECT_SOURCE_DIR}/build/win32 CACHE PATH
        "The x86 Windows build whose files the SDK zip holds")
    set(TAGLENS_SDK_X64_BUILD ${PROJECT_SOURCE_DIR}/build/win64 CACHE PATH
        "The x64 Windows build whose files the SDK zip holds")
    if(TAGLENS_WINDOWS_ARCH STREQUAL x64)
        set(TAGLENS_SDK_X64_BUILD ${CMAKE_BINARY_DIR})
    else()
        set(TAGLENS_SDK_X86_BUILD ${CMAKE_BINARY_DIR})
    endif()
    set(CPACK_INSTALL_CMAKE_PROJECTS
        "${TAGLENS_SDK_X86_BUILD};taglens;ALL;/" "${TAGLENS_SDK_X64_BUILD};taglens;ALL;/")
endif()

# The header, the readme and the examples: one set for both widths, from the
# x86 build on Windows.
if(NOT WIN32)
    install(FILES ${PROJECT_SOURCE_DIR}/include/taglens.h ${PROJECT_BINARY_DIR}/include/taglens_version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
elseif(TAGLENS_WINDOWS_ARCH STREQUAL x86)
    taglens_install_crlf(${PROJECT_SOURCE_DIR}/include/taglens.h ${CMAKE_INSTALL_INCLUDEDIR})
    taglens_install_crlf(${PROJECT_BINARY_DIR}/include/taglens_version.h ${CMAKE_INSTALL_INCLUDEDIR})
    configure_file(${TAGLENS_PACKAGING_DIR}/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY
        NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)
    taglens_third_party_notices(${TAGLENS_NOTICE_KEYS})
    # configure_file's NEWLINE_STYLE ends the template's lines, not those
    # inside a value.
    string(REPLACE "\n" "\r\n" TAGLENS_THIRD_PARTY_TEXT "${TAGLENS_THIRD_PARTY_TEXT}")
    set(TAGLENS_NOTICES_CARRIED_BY "TAGLENS.dll (bin\\ and x64\\bin\\) and taglens.exe carry")
    configure_file(${TAGLENS_PACKAGING_DIR}/THIRD-PARTY-NOTICES.txt.in
        ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt DESTINATION .)
    file(GLOB TAGLENS_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*)
    foreach(example ${TAGLENS_EXAMPLES})
        taglens_install_crlf(${example} examples)
    endforeach()

    # The debug zip: the tool's debug information, made by the build.
    if(TARGET taglens_tool)
        install(FILES $<TARGET_FILE:taglens_tool>.debug DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT debug)
    endif()
endif()

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    # One zip per component: the SDK (everything installed without a
    # component) and the debug information.
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL Unspecified debug)
    set(CPACK_ARCHIVE_UNSPECIFIED_FILE_NAME taglens-${PROJECT_VERSION}-win32)
    set(CPACK_ARCHIVE_DEBUG_FILE_NAME taglens-${PROJECT_VERSION}-win32-debug)
    # Both zips hold one folder, taglens-<version>-win32/, with bin/,
    # include/, ... in it: unpacked side by side, the debug zip's files land
    # beside the binaries they belong to.
    set(CPACK_PACKAGE_FILE_NAME taglens-${PROJECT_VERSION}-win32)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    install(TARGETS taglens EXPORT taglensTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

    # The CMake package: find_package(taglens 0.1) accepts any 0.x from 0.1 on.
    set(TAGLENS_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/taglens)
    install(EXPORT taglensTargets NAMESPACE taglens:: DESTINATION ${TAGLENS_CMAKE_PACKAGE_DIR})
    include(CMakePackageConfigHelpers)
    configure_package_config_file(${TAGLENS_PACKAGING_DIR}/taglensConfig.cmake.in
        ${CMAKE_CURRENT_BINARY_DIR}/taglensConfig.cmake
        INSTALL_DESTINATION ${TAGLENS_CMAKE_PACKAGE_DIR})
    write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/taglensConfigVersion.cmake
        COMPATIBILITY SameMajorVersion)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/taglensConfig.cmake
        ${CMAKE_CURRENT_BINARY_DIR}/taglensConfigVersion.cmake
        DESTINATION ${TAGLENS_CMAKE_PACKAGE_DIR})

    # pkg-config: the prefix is found from the .pc file's own place, so an
    # install moved elsewhere, or unpacked from the tarball, still works.
    file(RELATIVE_PATH TAGLENS_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
    configure_file(${TAGLENS_PACKAGING_DIR}/taglens.pc.in ${CMAKE_CURRENT_BINARY_DIR}/taglens.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/taglens.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

    # The README and the manual it links to, in the same places relative to
    # each other, so that its links to docs/ work in the installed tree.
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/docs/tool.md ${PROJECT_SOURCE_DIR}/docs/library.md
        ${PROJECT_SOURCE_DIR}/docs/windows-sdk.md ${PROJECT_SOURCE_DIR}/docs/testing.md
        ${PROJECT_SOURCE_DIR}/docs/design.md ${PROJECT_SOURCE_DIR}/docs/taglens-map.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

    # The licence as Debian's machine-readable copyright file: the holder
    # and the permission text taken from LICENSE, the text indented one
    # space with "." for each empty line. Debian names this text Expat.
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE TAGLENS_LICENSE_TEXT)
    string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" TAGLENS_COPYRIGHT_LINE "${TAGLENS_LICENSE_TEXT}")
    set(TAGLENS_COPYRIGHT_HOLDER ${CMAKE_MATCH_1})
    string(FIND "${TAGLENS_LICENSE_TEXT}" "Permission is hereby granted" TAGLENS_PERMISSION_START)
    string(SUBSTRING "${TAGLENS_LICENSE_TEXT}" ${TAGLENS_PERMISSION_START} -1 TAGLENS_LICENSE_BODY)
    string(STRIP "${TAGLENS_LICENSE_BODY}" TAGLENS_LICENSE_BODY)
    string(REPLACE "\n\n" "\n.\n" TAGLENS_LICENSE_BODY "${TAGLENS_LICENSE_BODY}")
    string(REPLACE "\n" "\n " TAGLENS_LICENSE_BODY " ${TAGLENS_LICENSE_BODY}")
    # And the notices of what the program carries, in the same form.
    set(TAGLENS_THIRD_PARTY_COPYRIGHT "")
    if(TAGLENS_NOTICE_KEYS)
        taglens_third_party_notices(${TAGLENS_NOTICE_KEYS})
        set(TAGLENS_NOTICES_CARRIED_BY "The taglens program (bin/taglens) carries")
        configure_file(${TAGLENS_PACKAGING_DIR}/THIRD-PARTY-NOTICES.txt.in
            ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt @ONLY)
        install(FILES ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
    endif()
    configure_file(${TAGLENS_PACKAGING_DIR}/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

    # The installed tool finds the library beside it, in any prefix.
    if(TARGET taglens_tool)
        set_target_properties(taglens_tool PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
    endif()

    set(CPACK_GENERATOR TGZ DEB)
    set(CPACK_PACKAGE_FILE_NAME taglens-${PROJECT_VERSION}-Linux)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION libs)
    # Run-time dependencies come from dpkg-shlibdeps (libc alone: the tool
    # carries its C++ run time and fmt), and the library gets a shlibs
    # entry for packages that link it.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()

set(CPACK_PACKAGE_NAME taglens)
set(CPACK_PACKAGE_VENDOR "TAGLENS developers")
set(CPACK_PACKAGE_CONTACT "TAGLENS developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Reads the structure of little-endian TIFF files without decoding their images")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
include(CPack)
