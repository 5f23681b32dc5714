# Every installed header, included the way pkg-config's -I does (not as a system header), compiles
# without a warning under -Wall -Wextra -Wpedantic -Wshadow -Wconversion, alone and as the install
# test's programs use it, with the build's compiler and clang++ when present.
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)

make_temp_dir(TEMP)
set(prefix ${TEMP}/prefix)
run("installing the libraries" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component dev)

file(GLOB_RECURSE headers RELATIVE ${prefix}/include/zimble ${prefix}/include/zimble/*.h)
list(SORT headers)
if(NOT headers)
    fail("no header installed")
endif()
# One file: every header, then the install test's programs (their mains renamed), since templates
# warn only where they are instantiated.
set(text)
foreach(header IN LISTS headers)
    string(APPEND text "#include \"${header}\"\n")
endforeach()
file(GLOB programs ${CMAKE_CURRENT_LIST_DIR}/consumers/*.cpp)
foreach(program IN LISTS programs)
    get_filename_component(name ${program} NAME_WE)
    string(APPEND text "#define main main_${name}\n#include \"${program}\"\n#undef main\n")
endforeach()
file(WRITE ${TEMP}/AllHeaders.cpp "${text}")

set(compilers ${CXX})
find_program(CLANGXX NAMES clang++ clang++-14)
if(CLANGXX AND NOT CXX MATCHES "clang")
    list(APPEND compilers ${CLANGXX})
endif()
foreach(compiler IN LISTS compilers)
    run("${compiler} on every installed header" COMMAND ${compiler} -std=c++20 -fsyntax-only -Wall -Wextra
        -Wpedantic -Wshadow -Wconversion -Werror -I${prefix}/include/zimble ${TEMP}/AllHeaders.cpp)
endforeach()
file(REMOVE_RECURSE ${TEMP})
