# Installs the libraries into a temporary prefix, then uses them as consumers do, none of which sets
# a language standard of its own (the package brings C++20):
# - one small program per CMake component, each in a folder that asks for that component alone;
# - the same program per pkg-config module, built from the module's flags alone;
# - examples/ as a separate project with its tests.
# Every program must exit with 0; a folder that links a component it did not ask for is told which.
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)

make_temp_dir(TEMP)
set(prefix ${TEMP}/prefix)
run("installing the libraries" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component dev)
if(EXISTS ${prefix}/bin OR EXISTS ${prefix}/share/zimble)
    fail("the libraries' component installed parts of the game")
endif()

set(consumers ${CMAKE_CURRENT_LIST_DIR}/consumers)
# component=pkg-config module
set(pairs rx=zimble-rx engine=zimble-engine reactive=zimble-reactive collections=zimble-collections
          buildconfig=zimble-buildconfig web_client=zimble-web-client arguments=zimble-arguments)
set(configure_flags -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")

# ---- find_package, one component per folder
set(project ${TEMP}/components)
set(top "cmake_minimum_required(VERSION 3.25)\nproject(Components LANGUAGES CXX)\n")
foreach(pair IN LISTS pairs)
    string(REGEX REPLACE "=.*" "" component ${pair})
    set(targets Zimble::${component})
    if(component STREQUAL "web_client")
        list(APPEND targets Zimble::web_loggers)
    endif()
    string(JOIN " " targets ${targets})
    file(WRITE ${project}/${component}/CMakeLists.txt
         "find_package(Zimble 0.1 CONFIG REQUIRED COMPONENTS ${component})\n"
         "add_executable(${component} ${consumers}/${component}.cpp)\n"
         "target_link_libraries(${component} PRIVATE ${targets})\n")
    string(APPEND top "add_subdirectory(${component})\n")
endforeach()
file(WRITE ${project}/CMakeLists.txt "${top}")
run("configuring the component consumers" COMMAND ${CMAKE_COMMAND} -S ${project} -B ${TEMP}/components-build
    ${configure_flags})
run("building the component consumers" COMMAND ${CMAKE_COMMAND} --build ${TEMP}/components-build -j 2)
foreach(pair IN LISTS pairs)
    string(REGEX REPLACE "=.*" "" component ${pair})
    run("the ${component} component's program" COMMAND ${TEMP}/components-build/${component}/${component})
endforeach()

# Asking for rx and linking the web client names the component to ask for.
file(WRITE ${TEMP}/unasked/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\nproject(Unasked LANGUAGES CXX)\n"
     "find_package(Zimble 0.1 CONFIG REQUIRED COMPONENTS rx)\n"
     "add_executable(web_client ${consumers}/web_client.cpp)\n"
     "target_link_libraries(web_client PRIVATE Zimble::web_client)\n")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${TEMP}/unasked -B ${TEMP}/unasked-build ${configure_flags}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 OR NOT output MATCHES "ask for the web_client component")
    fail("linking an unasked component (${result}):\n${output}")
endif()

# ---- pkg-config, the flags alone
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
foreach(pair IN LISTS pairs)
    string(REGEX REPLACE "=.*" "" component ${pair})
    string(REGEX REPLACE ".*=" "" module ${pair})
    run("pkg-config ${module}" COMMAND pkg-config --cflags --libs --print-errors ${module})
    string(STRIP "${RUN_OUTPUT}" flags)
    # The consumer picks the standard; a forced -std would override its own choice.
    if(flags MATCHES "-std=")
        fail("${module} forces a language standard: ${flags}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    run("building with pkg-config ${module}" COMMAND ${CXX} -std=c++20 ${extra} ${consumers}/${component}.cpp
        ${flags} -o ${TEMP}/${module})
    run("the ${module} program" COMMAND ${TEMP}/${module})
endforeach()

# ---- the examples, as their own project
run("configuring the examples" COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${TEMP}/examples ${configure_flags})
run("building the examples" COMMAND ${CMAKE_COMMAND} --build ${TEMP}/examples -j 2)
run("running the examples" COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${TEMP}/examples --output-on-failure)

file(REMOVE_RECURSE ${TEMP})
