# The environment of every program the Windows build runs under Wine: the
# prefix in the build folder, of the build's width (32-bit for x86, so that
# the x86 build runs as it does where only 32-bit Wine is installed), Wine
# quiet, and no offer to install Mono or Gecko. ctest takes the list as a
# test's ENVIRONMENT; the scripts source the same settings from
# wine-environment.sh in the build folder.
if(TAGLENS_WINDOWS_ARCH STREQUAL x64)
    set(TAGLENS_WINE_ARCH win64)
else()
    set(TAGLENS_WINE_ARCH win32)
endif()
set(TAGLENS_WINE_ENVIRONMENT
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix"
    "WINEARCH=${TAGLENS_WINE_ARCH}"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=")

set(TAGLENS_WINE_EXPORTS "# Written by cmake/wine.cmake: the Wine environment of this build.\n")
foreach(setting IN LISTS TAGLENS_WINE_ENVIRONMENT)
    string(FIND "${setting}" "=" equals)
    string(SUBSTRING "${setting}" 0 ${equals} name)
    math(EXPR value_start "${equals} + 1")
    string(SUBSTRING "${setting}" ${value_start} -1 value)
    string(APPEND TAGLENS_WINE_EXPORTS "export ${name}='${value}'\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/wine-environment.sh "${TAGLENS_WINE_EXPORTS}")

# Under Wine, as on Windows, a file that OpenTIFF holds cannot be opened by
# another reader (the library shares writing only), so test programs that
# read the same files at the same time would fail each other. Each Wine test
# that reads the test data therefore reads a copy of its own, and they all
# run side by side:
#   taglens_wine_test_data(TEST)  copies the test data, by a setup test just
#     before TEST runs, into TAGLENS_WINE_TEST_DATA/TEST, laid out as in the
#     source tree (samples/, fuzz/corpus/, tests/tool/golden/, and
#     tests/data/tiff-samples/ from TAGLENS_SAMPLES_DIR), and points TEST's
#     TAGLENS_SOURCE_DIR and TAGLENS_SAMPLES_DIR there: the test programs
#     take those from the environment before their built-in paths. A test
#     that is given its files as arguments names them in that folder.
set(TAGLENS_WINE_TEST_DATA ${CMAKE_BINARY_DIR}/test-data)
function(taglens_wine_test_data test)
    set(tree ${TAGLENS_WINE_TEST_DATA}/${test})
    add_test(NAME ${test}_data
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DSAMPLES=${TAGLENS_SAMPLES_DIR} -DTREE=${tree}
                -P ${PROJECT_SOURCE_DIR}/cmake/copy_test_data.cmake)
    set_tests_properties(${test}_data PROPERTIES FIXTURES_SETUP ${test}_data)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${test}_data)
    # Wine maps / to drive Z:.
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
        "TAGLENS_SOURCE_DIR=Z:${tree}" "TAGLENS_SAMPLES_DIR=Z:${tree}/tests/data/tiff-samples")
endfunction()

# taglens_wine_test_shards(TARGET SHARDS [ALONE TEST...]): runs the
# GoogleTest program TARGET as SHARDS tests side by side, TARGET_1 to
# TARGET_<SHARDS>, each a share of its tests (GoogleTest's
# GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX) under Wine, with a copy of the
# test data of its own; each TEST named after ALONE (Suite.Name) runs as a
# test of its own, TARGET_Suite.Name, and in no shard, so that the longest
# do not meet in one shard. Together they run every test of the program
# once. The names of the tests made are left in TARGET_WINE_TESTS.
function(taglens_wine_test_shards target shards)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ALONE")
    set(made)
    set(not_alone "")
    foreach(test IN LISTS arg_ALONE)
        add_test(NAME ${target}_${test} COMMAND ${target})
        set_tests_properties(${target}_${test} PROPERTIES
            FIXTURES_REQUIRED wine
            ENVIRONMENT "${TAGLENS_WINE_ENVIRONMENT};GTEST_FILTER=${test}"
            # A name that no longer names a test would run nothing and pass.
            FAIL_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests")
        taglens_wine_test_data(${target}_${test})
        list(APPEND made ${target}_${test})
        string(APPEND not_alone ":${test}")
    endforeach()
    if(not_alone)
        string(SUBSTRING "${not_alone}" 1 -1 not_alone)
        set(not_alone "GTEST_FILTER=-${not_alone}")
    endif()
    foreach(shard RANGE 1 ${shards})
        math(EXPR index "${shard} - 1")
        add_test(NAME ${target}_${shard} COMMAND ${target})
        set(environment ${TAGLENS_WINE_ENVIRONMENT} GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index} ${not_alone})
        set_tests_properties(${target}_${shard} PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${environment}")
        taglens_wine_test_data(${target}_${shard})
        list(APPEND made ${target}_${shard})
    endforeach()
    set(${target}_WINE_TESTS ${made} PARENT_SCOPE)
endfunction()
