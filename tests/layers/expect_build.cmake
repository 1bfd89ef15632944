# Builds one layer probe (-DTARGET) in -DBUILD_DIR. -DEXPECT=BUILDS: the build
# must succeed. -DEXPECT=REFUSES: it must fail, and fail because the compiler
# found no -DREFUSED header, which for a header of the project must exist
# under -DSOURCE_DIR.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)

if(EXPECT STREQUAL "BUILDS")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${TARGET} did not build, although its layer may use every include of it:\n${output}")
    endif()
    return()
endif()

string(REGEX REPLACE "^[\"<](.*)[\">]$" "\\1" header "${REFUSED}")
if(REFUSED MATCHES "^\"" AND NOT EXISTS ${SOURCE_DIR}/${header})
    message(FATAL_ERROR "${TARGET} probes ${header}, which is not in ${SOURCE_DIR}: name a header that exists")
endif()
if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} built: its layer reaches ${header}, which lies above it or is not allowed there")
endif()
string(REPLACE "." "\\." pattern "${header}")
if(NOT output MATCHES "${pattern}: No such file or directory")
    message(FATAL_ERROR "${TARGET} failed for another reason than the refused ${header}:\n${output}")
endif()
message(STATUS "${TARGET} refused as it should be: ${header} is out of its layer's reach")
