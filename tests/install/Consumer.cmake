# Installs the libraries into a temporary prefix, then builds examples/ as a separate project
# against it (find_package) and runs its tests; one example is also built with pkg-config alone.
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)

make_temp_dir(TEMP)
set(prefix ${TEMP}/prefix)
run("installing the libraries" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component dev)
if(EXISTS ${prefix}/bin OR EXISTS ${prefix}/share/zimble)
    fail("the libraries' component installed parts of the game")
endif()

run("configuring the examples" COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${TEMP}/examples -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run("building the examples" COMMAND ${CMAKE_COMMAND} --build ${TEMP}/examples -j 2)
run("running the examples" COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${TEMP}/examples --output-on-failure)

# pkg-config: every module resolves, and the web-client example builds from the flags alone.
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
foreach(module zimble-rx zimble-engine zimble-reactive zimble-collections zimble-buildconfig zimble-web-client)
    run("pkg-config ${module}" COMMAND pkg-config --exists --print-errors ${module})
endforeach()
run("pkg-config flags" COMMAND pkg-config --cflags --libs zimble-web-client cpp-httplib)
string(STRIP "${RUN_OUTPUT}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
run("building with pkg-config" COMMAND ${CXX} ${extra} ${SOURCE_DIR}/examples/web_client_get.cpp ${flags}
    -o ${TEMP}/web_client_get)
run("running the pkg-config build" COMMAND ${TEMP}/web_client_get)

file(REMOVE_RECURSE ${TEMP})
