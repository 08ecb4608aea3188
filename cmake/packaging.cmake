# What `cmake --install` puts where, and the packages cpack makes of it
# (scripts/package.sh writes them to build/packages/).
#
# Windows, the SDK zip taglens-<version>-win32.zip: bin/TAGLENS.dll
# (stripped; the build tree keeps the DLL with its symbols), lib/TAGLENS.lib
# for MSVC-ABI linkers, lib/libTAGLENS.dll.a for MinGW, lib/TAGLENS.def,
# include/taglens.h, README.txt, and bin/taglens.exe when the tool is built.
#
# Linux, with GNUInstallDirs paths: lib/libtaglens.so.1 and its
# libtaglens.so link, include/taglens.h, the CMake package
# (lib/cmake/taglens, target taglens::taglens), lib/pkgconfig/taglens.pc,
# bin/taglens and the README; packed as taglens-<version>-Linux.tar.gz and
# taglens_<version>_amd64.deb.
#
# Nothing else is installed: tests, benchmarks, fuzz targets and the sample
# maker stay in the build tree.
include(GNUInstallDirs)

set(TAGLENS_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(FILES ${PROJECT_SOURCE_DIR}/include/taglens.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

if(WIN32)
    install(TARGETS taglens
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(FILES ${TAGLENS_MSVC_IMPORT_LIBRARY} ${TAGLENS_EXPORTS_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR})
    configure_file(${TAGLENS_PACKAGING_DIR}/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY
        NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME taglens-${PROJECT_VERSION}-win32)
    # The zip holds bin/, include/, lib/ and README.txt at its top.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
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

    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

    # The installed tool finds the library beside it, in any prefix.
    if(TARGET taglens_tool)
        set_target_properties(taglens_tool PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
    endif()

    set(CPACK_GENERATOR TGZ DEB)
    set(CPACK_PACKAGE_FILE_NAME taglens-${PROJECT_VERSION}-Linux)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION libs)
    # Run-time dependencies come from dpkg-shlibdeps (the tool's libfmt
    # among them), and the library gets a shlibs entry for packages that
    # link it.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
endif()

set(CPACK_PACKAGE_NAME taglens)
set(CPACK_PACKAGE_VENDOR "TAGLENS developers")
set(CPACK_PACKAGE_CONTACT "TAGLENS developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Reads the structure of little-endian TIFF files without decoding their images")
set(CPACK_STRIP_FILES ON)
include(CPack)
