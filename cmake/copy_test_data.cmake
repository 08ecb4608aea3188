# Copies the test data into a folder of its own, laid out as in the source
# tree, for one test (taglens_wine_test_data in wine.cmake). Run with
# -DSOURCE=<source tree> -DSAMPLES=<real samples> -DTREE=<copy>; a folder
# that is missing fails, naming it.
foreach(folder ${SOURCE}/samples ${SOURCE}/fuzz/corpus ${SOURCE}/tests/tool/golden ${SAMPLES})
    if(NOT IS_DIRECTORY ${folder})
        message(FATAL_ERROR "the test data folder ${folder} is missing")
    endif()
endforeach()
file(REMOVE_RECURSE ${TREE})
file(COPY ${SOURCE}/samples DESTINATION ${TREE})
file(COPY ${SOURCE}/fuzz/corpus DESTINATION ${TREE}/fuzz)
file(COPY ${SOURCE}/tests/tool/golden DESTINATION ${TREE}/tests/tool)
file(MAKE_DIRECTORY ${TREE}/tests/data)
file(COPY ${SAMPLES}/ DESTINATION ${TREE}/tests/data/tiff-samples)
