# Zimble as a subproject (add_subdirectory, as FetchContent does it): only the libraries are
# configured — no game, tests or benchmarks, so no SDL or OpenAL — under the same Zimble:: names,
# and a program built on one of them runs.
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)

make_temp_dir(TEMP)
file(WRITE ${TEMP}/consumer/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(Consumer LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
add_subdirectory(\"${SOURCE_DIR}\" zimble)
foreach(game_target zimble zimble_app zimble_frontend zimble_sdk)
    if(TARGET \${game_target})
        message(FATAL_ERROR \"the subproject made the game target \${game_target}\")
    endif()
endforeach()
foreach(library rx reactive collections buildconfig web_client web_loggers)
    if(NOT TARGET Zimble::\${library})
        message(FATAL_ERROR \"no Zimble::\${library}\")
    endif()
endforeach()
add_executable(collections_grouping \"${SOURCE_DIR}/examples/collections_grouping.cpp\")
target_link_libraries(collections_grouping PRIVATE Zimble::collections)
")
run("configuring the consumer" COMMAND ${CMAKE_COMMAND} -S ${TEMP}/consumer -B ${TEMP}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
file(STRINGS ${TEMP}/build/CMakeCache.txt options REGEX "^ZIMBLE_(GAME|TESTS|BENCH|INSTALL|WERROR):BOOL=")
foreach(option IN LISTS options)
    if(NOT option MATCHES "=OFF$")
        fail("as a subproject ${option}")
    endif()
endforeach()
run("building the consumer" COMMAND ${CMAKE_COMMAND} --build ${TEMP}/build -j 2 --target collections_grouping)
run("running the consumer" COMMAND ${TEMP}/build/collections_grouping)
if(NOT RUN_OUTPUT MATCHES "a: first apple, 2 in all")
    fail("unexpected output:\n${RUN_OUTPUT}")
endif()
file(REMOVE_RECURSE ${TEMP})
