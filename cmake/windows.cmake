# The Windows side of the build: TAGLENS.dll and its import library
# libTAGLENS.dll.a, from the core and the Windows platform layer, for x86
# (the win32 preset) or x64 (win64), whichever the compiler targets.
#
# The DLL exports exactly the seven functions of src/frame/TAGLENS.def by
# name and ordinal, imports SysReAllocString from OLEAUT32 by ordinal only,
# and carries the C and C++ run time statically, so that it needs no DLL but
# KERNEL32, OLEAUT32 and msvcrt.

# The width of this build: x86 names the __stdcall functions with their
# argument size (GetHeader@8); x64 has one calling convention and plain
# names, so its .def files are the x86 ones without the @n.
# In the SDK zip, the x86 files are at the top, where they have always
# been, and the x64 ones under x64/ (TAGLENS_SDK_PREFIX).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(TAGLENS_WINDOWS_ARCH x64)
    set(TAGLENS_DLLTOOL_MACHINE i386:x86-64)
    set(TAGLENS_SDK_PREFIX x64/)
else()
    set(TAGLENS_WINDOWS_ARCH x86)
    set(TAGLENS_DLLTOOL_MACHINE i386)
    set(TAGLENS_SDK_PREFIX "")
endif()
# taglens_def_for_width(SOURCE OUTPUT_VARIABLE): SOURCE as it is on x86, and
# on x64 a copy in the build folder without the @n.
function(taglens_def_for_width source variable)
    if(TAGLENS_WINDOWS_ARCH STREQUAL x86)
        set(${variable} ${source} PARENT_SCOPE)
        return()
    endif()
    get_filename_component(name ${source} NAME)
    file(READ ${source} text)
    # The x86 file's comment speaks of the @n: the copy says what it is.
    string(REGEX REPLACE "^(;[^\n]*\n)+" "" text "${text}")
    string(REGEX REPLACE "([A-Za-z_]+)@[0-9]+ " "\\1 " text "${text}")
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/x64/${name}
        "; ${name} for x64, made from the x86 file of the same name without the\n"
        "; @n after each name: x64 has one calling convention, and its names are\n"
        "; not decorated. The ordinals are the same.\n${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    set(${variable} ${CMAKE_CURRENT_BINARY_DIR}/x64/${name} PARENT_SCOPE)
endfunction()

# DllMain: a file left open is closed when the DLL is unloaded.
target_sources(taglens_platform PRIVATE src/frame/dll_main_win32.cpp)

# OLEAUT32 by ordinal: an import library made from a NONAME .def, since the
# mingw-w64 one imports by name.
taglens_def_for_width(${CMAKE_CURRENT_SOURCE_DIR}/src/frame/oleaut32_by_ordinal.def TAGLENS_OLEAUT32_DEF)
set(TAGLENS_OLEAUT32_LIB ${CMAKE_CURRENT_BINARY_DIR}/liboleaut32_by_ordinal.a)
add_custom_command(
    OUTPUT ${TAGLENS_OLEAUT32_LIB}
    COMMAND ${CMAKE_DLLTOOL} --machine ${TAGLENS_DLLTOOL_MACHINE} --input-def ${TAGLENS_OLEAUT32_DEF}
            --output-lib ${TAGLENS_OLEAUT32_LIB}
    DEPENDS ${TAGLENS_OLEAUT32_DEF}
    COMMENT "Import library for OLEAUT32 by ordinal"
    VERBATIM)
add_custom_target(taglens_oleaut32_by_ordinal DEPENDS ${TAGLENS_OLEAUT32_LIB})

# taglens_version_resource(TARGET TEMPLATE): compiles the VERSIONINFO
# resource TEMPLATE (an .rc.in whose numbers and copyright line come from
# the project) into TARGET.
enable_language(RC)
function(taglens_version_resource target template)
    get_filename_component(name ${template} NAME_WLE)
    configure_file(${template} ${PROJECT_BINARY_DIR}/${name} @ONLY)
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/${name})
endfunction()

taglens_def_for_width(${CMAKE_CURRENT_SOURCE_DIR}/src/frame/TAGLENS.def TAGLENS_EXPORTS_DEF)
add_library(taglens SHARED ${TAGLENS_EXPORTS_DEF})
taglens_version_resource(taglens ${CMAKE_CURRENT_SOURCE_DIR}/src/frame/TAGLENS.rc.in)
add_dependencies(taglens taglens_oleaut32_by_ordinal)
target_link_libraries(taglens PRIVATE taglens_core taglens_platform ${TAGLENS_OLEAUT32_LIB})
target_include_directories(taglens PUBLIC include)
target_link_options(taglens PRIVATE
    # The compiler's run time (libgcc, libstdc++, winpthread) goes inside.
    -static
    # The .def names carry their @n; exported names do not.
    -Wl,--kill-at
    # Nothing is exported but what the .def lists.
    -Wl,--exclude-all-symbols)
set_target_properties(taglens PROPERTIES
    OUTPUT_NAME TAGLENS
    PREFIX ""
    IMPORT_PREFIX lib
    IMPORT_SUFFIX .dll.a
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LINK_DEPENDS "${TAGLENS_EXPORTS_DEF};${TAGLENS_OLEAUT32_LIB}")

# The DLL's debug information, also in TAGLENS.dll.debug for the debug zip;
# the DLL names that file, so a debugger given the stripped DLL of the SDK
# zip finds it beside it.
set(TAGLENS_DLL_DEBUG_FILE ${CMAKE_BINARY_DIR}/TAGLENS.dll.debug)
add_custom_command(TARGET taglens POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug TAGLENS.dll TAGLENS.dll.debug
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=TAGLENS.dll.debug TAGLENS.dll
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Debug information of TAGLENS.dll into TAGLENS.dll.debug"
    VERBATIM)

# The import library that ld writes under --kill-at names the functions
# without their @n (_GetHeader), but a caller compiled with the header's
# __stdcall declarations asks for _GetHeader@8. dlltool, given the same .def
# and --kill-at, writes the decorated symbols bound to the plain exported
# names, so it replaces ld's file right after the link.
add_custom_command(TARGET taglens POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --machine ${TAGLENS_DLLTOOL_MACHINE} --kill-at --input-def ${TAGLENS_EXPORTS_DEF}
            --dllname TAGLENS.dll --output-lib $<TARGET_LINKER_FILE_NAME:taglens>
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:taglens>
    COMMENT "Import library libTAGLENS.dll.a for __stdcall callers"
    VERBATIM)

# TAGLENS.lib, the import library for MSVC-ABI linkers (link.exe, lld-link),
# made the same way from the same .def: -k binds a caller's _GetHeader@8 to
# the plain exported name.
find_program(TAGLENS_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14)
if(TAGLENS_LLVM_DLLTOOL)
    set(TAGLENS_MSVC_IMPORT_LIBRARY ${CMAKE_BINARY_DIR}/TAGLENS.lib)
    add_custom_command(
        OUTPUT ${TAGLENS_MSVC_IMPORT_LIBRARY}
        COMMAND ${TAGLENS_LLVM_DLLTOOL} -m ${TAGLENS_DLLTOOL_MACHINE} -k -d ${TAGLENS_EXPORTS_DEF} -l ${TAGLENS_MSVC_IMPORT_LIBRARY}
        DEPENDS ${TAGLENS_EXPORTS_DEF}
        COMMENT "Import library TAGLENS.lib for MSVC-ABI callers"
        VERBATIM)
    add_custom_target(taglens_msvc_import_library ALL DEPENDS ${TAGLENS_MSVC_IMPORT_LIBRARY})
else()
    message(STATUS "llvm-dlltool not found (package llvm): no TAGLENS.lib")
endif()
