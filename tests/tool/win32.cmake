# The tool's tests on Windows, run under Wine:
#   taglens_tool_tests_N the tests of this folder against taglens.exe, in
#                        eight shards side by side, each with its own copy
#                        of the test data (OpenTIFF's share mode keeps
#                        others from reading a file it holds)
#   tool_json_as_on_linux  every file of the real samples gives the
#                        same JSON (list, size, fix --dry-run, check) from
#                        taglens.exe as from the Linux build
#   tool_map_as_on_linux a few real samples give the same page from
#                        `map FILE -o PAGE` as from the Linux build
#   tool_pe_imports      taglens.exe needs TAGLENS.dll (the seven exports
#                        only) and Windows' own DLLs, no run-time DLL
#   taglens_cli_tests    the unit tests of the tool's pieces, with the
#                        Windows ones: command-line quoting, the spool's
#                        file in the temporary folder
# The helpers taglens_win32_test_program and taglens_wine_test, the
# environment and the wine fixture come from tests/win32/CMakeLists.txt.

# Paths as the Windows programs see them: Wine maps / to drive Z:.
set(TAGLENS_WINDOWS_SOURCE_DIR "Z:${PROJECT_SOURCE_DIR}")
set(TAGLENS_WINDOWS_BINARY_DIR "Z:${PROJECT_BINARY_DIR}")

add_executable(taglens_tool_tests ${TAGLENS_TOOL_TEST_SOURCES})
target_link_libraries(taglens_tool_tests PRIVATE taglens_cli taglens_test_support taglens_tool_test_json gtest gtest_main
    taglens_tool_libraries)
target_compile_definitions(taglens_tool_tests PRIVATE
    TAGLENS_TOOL="${TAGLENS_WINDOWS_BINARY_DIR}/taglens.exe"
    TAGLENS_MAKE_SAMPLES="${TAGLENS_WINDOWS_BINARY_DIR}/taglens_make_samples.exe"
    TAGLENS_SOURCE_DIR="${TAGLENS_WINDOWS_SOURCE_DIR}"
    TAGLENS_VERSION="${PROJECT_VERSION}")
add_dependencies(taglens_tool_tests taglens_tool taglens_make_samples)
taglens_win32_test_program(taglens_tool_tests)
# Each start of Wine costs time, and one program runs its tests one after
# another: eight shards of them run side by side (cmake/wine.cmake), and
# the seven that take half a minute to more than a minute under Wine (the
# listings of many megabytes) each alone beside them.
taglens_wine_test_shards(taglens_tool_tests 8 ALONE
    ByFile/EveryFormMeetsTheBounds.OfTheLittleEndianListing/sub_IFD_pointers
    ByFile/EveryFormMeetsTheBounds.OfTheLittleEndianListing/sub_IFDs_over_one_text
    ByFile/EveryFormMeetsTheBounds.OfTheLittleEndianListing/shared_entry_table
    List.SubIfdsAreBoundedByTheFilesBudget List.ListingsOfManyMegabytesComeOutWhole
    List.EntryBoundCutsAListingAtExactlyNEntries EveryLayout.ReadsAsItsLittleEndianClassicTwin)
foreach(test IN LISTS taglens_tool_tests_WINE_TESTS)
    # A hang (a batch that never ends) fails in minutes, not at ctest's default.
    set_tests_properties(${test} PROPERTIES TIMEOUT 600)
    # Wine takes its ANSI code page from the locale: C.UTF-8 gives 1252, which
    # the tests of names outside ASCII expect, whatever the machine's locale.
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "LC_ALL=C.UTF-8")
endforeach()

# The Linux build of the tool, from the native preset.
set(TAGLENS_LINUX_TOOL ${PROJECT_SOURCE_DIR}/build/native/taglens CACHE FILEPATH
    "The Linux taglens whose JSON taglens.exe must match")
add_test(NAME tool_json_as_on_linux
    COMMAND ${CMAKE_COMMAND} -DLINUX_TOOL=${TAGLENS_LINUX_TOOL} -DWINDOWS_TOOL=$<TARGET_FILE:taglens_tool>
            -DSAMPLES=${TAGLENS_WINE_TEST_DATA}/tool_json_as_on_linux/tests/data/tiff-samples
            -P ${CMAKE_CURRENT_SOURCE_DIR}/compare_with_linux.cmake)
set_tests_properties(tool_json_as_on_linux PROPERTIES
    FIXTURES_REQUIRED wine
    ENVIRONMENT "${TAGLENS_WINE_ENVIRONMENT}"
    SKIP_REGULAR_EXPRESSION "no Linux build of the tool")
taglens_wine_test_data(tool_json_as_on_linux)

add_test(NAME tool_pe_imports
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:taglens_tool>
            -P ${CMAKE_CURRENT_SOURCE_DIR}/check_pe_imports.cmake)

add_executable(taglens_cli_tests ${TAGLENS_CLI_UNIT_TEST_SOURCES}
    command_line_quoting_win32_test.cpp spool_file_win32_test.cpp)
target_link_libraries(taglens_cli_tests PRIVATE taglens_cli taglens_test_support gtest gtest_main shell32)
taglens_win32_test_program(taglens_cli_tests)
taglens_wine_test(taglens_cli_tests)

# `taglens map` writes the same page from taglens.exe as from Linux: for a
# clean file, tiles over several pages, sub-IFDs, a loop, an IFD cut by the
# end of the file, and a big-endian file it refuses.
set(TAGLENS_MAP_COMPARED
    exampletiffs_capitol.tif exampletiffs_shapes_tiled_multi.tif pillow_child_ifd.tiff
    pillow_multipage_multiple_frame_loop.tiff pillow_oom-225817ca0f8c663be7ab4b9e717b02c661e66834.tif
    pillow_copyleft.tiff)
string(REPLACE ";" "," TAGLENS_MAP_COMPARED_ARGUMENT "${TAGLENS_MAP_COMPARED}")
add_test(NAME tool_map_as_on_linux
    COMMAND ${CMAKE_COMMAND} -DLINUX_TOOL=${TAGLENS_LINUX_TOOL} -DWINDOWS_TOOL=$<TARGET_FILE:taglens_tool>
            -DSAMPLES=${TAGLENS_WINE_TEST_DATA}/tool_map_as_on_linux/tests/data/tiff-samples
            -DFILES=${TAGLENS_MAP_COMPARED_ARGUMENT} -DOUT=${CMAKE_CURRENT_BINARY_DIR}/map-pages
            -P ${CMAKE_CURRENT_SOURCE_DIR}/compare_map_with_linux.cmake)
set_tests_properties(tool_map_as_on_linux PROPERTIES
    FIXTURES_REQUIRED wine
    ENVIRONMENT "${TAGLENS_WINE_ENVIRONMENT}"
    SKIP_REGULAR_EXPRESSION "no Linux build of the tool")
taglens_wine_test_data(tool_map_as_on_linux)
