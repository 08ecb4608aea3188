# The tool's libraries for the Windows cross-build: Debian's CLI11,
# nlohmann/json and fmt packages, used from their headers (fmt's compiled
# part built once, from command-line/libraries/fmt_compiled.cpp), so that the same packages
# serve both builds.
#
# Their folders are linked into one include folder of the build: adding
# /usr/include itself would put the host's C headers before mingw-w64's.
set(TAGLENS_TOOL_HEADERS ${CMAKE_BINARY_DIR}/tool-headers)
file(MAKE_DIRECTORY ${TAGLENS_TOOL_HEADERS})
foreach(folder CLI nlohmann fmt)
    if(NOT EXISTS /usr/include/${folder})
        message(FATAL_ERROR "/usr/include/${folder} is missing: install libcli11-dev, nlohmann-json3-dev and libfmt-dev")
    endif()
    file(CREATE_LINK /usr/include/${folder} ${TAGLENS_TOOL_HEADERS}/${folder} SYMBOLIC)
endforeach()

add_library(taglens_fmt STATIC ${PROJECT_SOURCE_DIR}/command-line/libraries/fmt_compiled.cpp)
target_include_directories(taglens_fmt SYSTEM PUBLIC ${TAGLENS_TOOL_HEADERS})
add_library(taglens_tool_libraries INTERFACE)
target_include_directories(taglens_tool_libraries SYSTEM INTERFACE ${TAGLENS_TOOL_HEADERS})
target_link_libraries(taglens_tool_libraries INTERFACE taglens_fmt)
