# The API reference builds from the installed headers and the library pages without a warning
# (the Doxyfile fails on any), into a temporary folder.
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)

make_temp_dir(TEMP)
file(WRITE ${TEMP}/Doxyfile "@INCLUDE = ${DOXYFILE}\nOUTPUT_DIRECTORY = ${TEMP}/out\n")
run("doxygen" COMMAND ${DOXYGEN} ${TEMP}/Doxyfile WORKING_DIRECTORY ${TEMP})
if(NOT run_error STREQUAL "")
    fail("doxygen warned:\n${run_error}")
endif()
foreach(page index.html classPlatform_1_1Rx_1_1Subject.html)
    if(NOT EXISTS ${TEMP}/out/html/${page})
        fail("no ${page} in the reference")
    endif()
endforeach()
file(REMOVE_RECURSE ${TEMP})
