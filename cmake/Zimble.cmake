# Shared helpers so every folder declares its target the same way.

include(GNUInstallDirs)

set(ZIMBLE_SRC_ROOT ${PROJECT_SOURCE_DIR}/src)

function(zimble_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                                 -Woverloaded-virtual)
        if(ZIMBLE_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
endfunction()

# Optimised builds check buffer sizes in the C library's string and memory calls, as Debian builds
# do; not under the sanitizers, which check more, nor where the flags already choose a level.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize|_FORTIFY_SOURCE")
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()

# Every function with a local array or address-taken local checks its stack canary on return, as
# Debian's default flags (dpkg-buildflags) ask for packaged binaries.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT EMSCRIPTEN)
    add_compile_options(-fstack-protector-strong)
endif()

# The heavy third-party and standard headers, parsed once per build instead of once per file:
# every file that reads or writes JSON includes nlohmann/json. Only headers from
# outside the project go here, so editing our own headers never rebuilds the precompiled one.
set(ZIMBLE_PRECOMPILED_HEADERS
    <nlohmann/json.hpp> <algorithm> <atomic> <chrono> <functional> <map> <memory> <mutex> <optional>
    <string> <string_view> <unordered_map> <variant> <vector>)
set(ZIMBLE_PRECOMPILED_TEST_HEADERS ${ZIMBLE_PRECOMPILED_HEADERS} <gmock/gmock.h> <gtest/gtest.h>)

# zimble_precompiled(<target> lib|test): reuse the shared precompiled header of libraries or tests.
# The carrier targets are made on first use, with the same flags as the targets that reuse them;
# a target whose dependencies add macros the headers see (SDL's -D_REENTRANT) says NO_PCH.
function(zimble_precompiled target kind)
    if(NOT ZIMBLE_PCH)
        return()
    endif()
    set(carrier zimble_precompiled_${kind})
    if(NOT TARGET ${carrier})
        add_library(${carrier} OBJECT ${PROJECT_SOURCE_DIR}/cmake/Precompiled.cpp)
        if(kind STREQUAL "test")
            target_link_libraries(${carrier} PRIVATE GTest::gmock GTest::gtest)
            target_precompile_headers(${carrier} PRIVATE ${ZIMBLE_PRECOMPILED_TEST_HEADERS})
        else()
            target_precompile_headers(${carrier} PRIVATE ${ZIMBLE_PRECOMPILED_HEADERS})
        endif()
        zimble_warnings(${carrier})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${carrier})
endfunction()

# zimble_library(<target> [NO_PCH] [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# Builds every .cpp of the calling folder (not of its subfolders, which are targets of their own)
# into one library; headers are included as "folder/File.h" relative to src/.
function(zimble_library target)
    cmake_parse_arguments(ARG "NO_PCH" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    # Installed, the headers keep their paths under include/zimble.
    set(includes $<BUILD_INTERFACE:${ZIMBLE_SRC_ROOT}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/zimble>)
    if(sources)
        add_library(${target} ${sources})
        target_include_directories(${target} PUBLIC ${includes})
        target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
        # The headers are C++20: consumers that set no standard of their own get it from here.
        target_compile_features(${target} PUBLIC cxx_std_20)
        zimble_warnings(${target})
        if(NOT ARG_NO_PCH)
            zimble_precompiled(${target} lib)
        endif()
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${includes})
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
        target_compile_features(${target} INTERFACE cxx_std_20)
    endif()
    # Zimble::rx for zimble_rx: the same name in this build, as a subproject and when installed.
    string(REGEX REPLACE "^zimble_" "" short ${target})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${short})
    add_library(Zimble::${short} ALIAS ${target})
endfunction()

# zimble_test(<target> [NO_PCH] LIBS <targets...> [LABELS <labels...>])
# One test executable per tests/ folder; every TEST() becomes its own CTest entry.
function(zimble_test target)
    cmake_parse_arguments(ARG "NO_PCH" "" "LIBS;LABELS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    zimble_warnings(${target})
    if(NOT ARG_NO_PCH)
        zimble_precompiled(${target} test)
    endif()
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    gtest_discover_tests(${target}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "ZIMBLE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# zimble_bench(<target> SOURCES <files...> LIBS <targets...>)
function(zimble_bench target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    zimble_warnings(${target})
endfunction()

# zimble_fuzz(<target> SOURCES <files...> LIBS <targets...>)
# The executable is named after its folder (fuzz/<name>/ -> build-fuzz/fuzzers/<name>), whose corpus/
# subfolder holds the seed inputs.
function(zimble_fuzz target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    # clang 14 cannot emit the function-type check next to coverage counters in some coroutines.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=function)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers
                                               OUTPUT_NAME ${folder})
    zimble_warnings(${target})
endfunction()
