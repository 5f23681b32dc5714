# Install rules (the game for players, the libraries for C++ developers), the CMake and pkg-config
# packages of the libraries and the Debian package of the game.
#
#   cmake --install build --component game   player, assets, desktop entry, metainfo, icons, man page
#   cmake --install build --component tools  xcode-buildconfig and webclient-demo
#   cmake --install build --component dev    library headers, archives, CMake and pkg-config files
#   cd build && cpack -G DEB                 zimble_<version>_amd64.deb, zimble-tools_<version>_amd64.deb

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

option(ZIMBLE_INSTALL "Generate the install rules" ${PROJECT_IS_TOP_LEVEL})

# The build tree keeps the installed layout (bin/ beside share/zimble), so the player finds its
# assets next to its executable the same way in both.
if(TARGET zimble)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/share/zimble SYMBOLIC COPY_ON_ERROR)
endif()

if(NOT ZIMBLE_INSTALL)
    return()
endif()

# Debian names a maintainer in every package: whoever builds one to hand out sets their own
# "Name <address>"; the default names the maker alone, without an address it does not publish.
set(ZIMBLE_PACKAGE_CONTACT "Tavrin" CACHE STRING "Maintainer named in the Debian package (Name <address>)")
# Build folders configured before keep the former placeholder in their cache.
if(ZIMBLE_PACKAGE_CONTACT MATCHES "@zimble\\.example\\.com>$")
    set_property(CACHE ZIMBLE_PACKAGE_CONTACT PROPERTY VALUE "Tavrin")
endif()
set(ZIMBLE_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/zimble)
set(ZIMBLE_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zimble)

# ---- The libraries -------------------------------------------------------------------------------

# The targets of the package, each with what it needs of the engine. Their headers keep their paths
# below src/ ("platform/rx/Subject.h"), under include/zimble.
set(ZIMBLE_PACKAGE_TARGETS
    zimble_files zimble_ascii zimble_arguments zimble_rx zimble_engine zimble_engine_ui zimble_engine_animation
    zimble_engine_web
    zimble_reactive zimble_collections zimble_buildconfig
    zimble_web_utilities zimble_web_loggers zimble_web_client)

foreach(target IN LISTS ZIMBLE_PACKAGE_TARGETS)
    get_target_property(folder ${target} SOURCE_DIR)
    file(RELATIVE_PATH relative ${ZIMBLE_SRC_ROOT} ${folder})
    file(GLOB_RECURSE headers RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/*.h)
    foreach(header IN LISTS headers)
        # Subfolders with a CMakeLists.txt are targets of their own; internal/ stays private.
        string(REGEX MATCH "^[^/]+/" first "${header}")
        if((first AND EXISTS ${folder}/${first}CMakeLists.txt) OR header MATCHES "(^|/)internal/")
            continue()
        endif()
        get_filename_component(subfolder ${header} DIRECTORY)
        install(FILES ${folder}/${header} DESTINATION ${ZIMBLE_INSTALL_INCLUDEDIR}/${relative}/${subfolder}
                COMPONENT dev)
    endforeach()
endforeach()

# The API reference from the same headers (and the library pages): cmake --build build --target docs.
# Subfolders that are targets outside the package stay out, as they stay out of the install.
set(ZIMBLE_DOCS_INPUT ${PROJECT_SOURCE_DIR}/docs/libraries ${PROJECT_SOURCE_DIR}/docs/compatibility.md
                      ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set(ZIMBLE_DOCS_EXCLUDE)
foreach(target IN LISTS ZIMBLE_PACKAGE_TARGETS)
    get_target_property(folder ${target} SOURCE_DIR)
    list(APPEND ZIMBLE_DOCS_INPUT ${folder})
    file(GLOB_RECURSE lists ${folder}/*/CMakeLists.txt)
    foreach(list_file IN LISTS lists)
        get_filename_component(subfolder ${list_file} DIRECTORY)
        set(packaged FALSE)
        foreach(other IN LISTS ZIMBLE_PACKAGE_TARGETS)
            get_target_property(other_folder ${other} SOURCE_DIR)
            if(other_folder STREQUAL subfolder)
                set(packaged TRUE)
            endif()
        endforeach()
        if(NOT packaged)
            list(APPEND ZIMBLE_DOCS_EXCLUDE ${subfolder})
        endif()
    endforeach()
endforeach()
list(REMOVE_DUPLICATES ZIMBLE_DOCS_INPUT)
list(JOIN ZIMBLE_DOCS_INPUT " " ZIMBLE_DOCS_INPUT)
list(JOIN ZIMBLE_DOCS_EXCLUDE " " ZIMBLE_DOCS_EXCLUDE)
set(ZIMBLE_DOCS_OUTPUT ${PROJECT_BINARY_DIR}/docs)
configure_file(${PROJECT_SOURCE_DIR}/cmake/Doxyfile.in ${PROJECT_BINARY_DIR}/docs/Doxyfile @ONLY)
find_program(ZIMBLE_DOXYGEN doxygen)
if(ZIMBLE_DOXYGEN)
    add_custom_target(docs COMMAND ${ZIMBLE_DOXYGEN} ${PROJECT_BINARY_DIR}/docs/Doxyfile
                      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/docs COMMENT "API reference: docs/html/index.html"
                      VERBATIM)
endif()

install(TARGETS ${ZIMBLE_PACKAGE_TARGETS} EXPORT ZimbleTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(EXPORT ZimbleTargets NAMESPACE Zimble:: DESTINATION ${ZIMBLE_INSTALL_CMAKEDIR} COMPONENT dev)
# The terms the libraries come under, next to them for whoever installs only the libraries.
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zimble-dev COMPONENT dev)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZimbleConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/package/ZimbleConfig.cmake
                              INSTALL_DESTINATION ${ZIMBLE_INSTALL_CMAKEDIR})
# 0.x releases keep their interfaces within one minor version only.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/ZimbleConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/ZimbleConfig.cmake
              ${PROJECT_BINARY_DIR}/package/ZimbleConfigVersion.cmake
        DESTINATION ${ZIMBLE_INSTALL_CMAKEDIR} COMPONENT dev)

# zimble_pkgconfig(<name> <description> [LIBS <archives...>] [REQUIRES <modules...>] [PTHREAD])
# The archives are static, so every library a module needs is in its plain Libs and Requires; a
# header-only module names none. Cflags set no language standard: the headers need C++20, which the
# consumer chooses (-std=c++20 or later).
function(zimble_pkgconfig name description)
    cmake_parse_arguments(ARG "PTHREAD" "" "LIBS;REQUIRES" ${ARGN})
    list(TRANSFORM ARG_LIBS PREPEND "-l")
    list(JOIN ARG_LIBS " " ZIMBLE_PC_LIBS)
    if(ARG_LIBS)
        string(PREPEND ZIMBLE_PC_LIBS "-L\${libdir} ")
    endif()
    if(ARG_PTHREAD)
        string(APPEND ZIMBLE_PC_LIBS " -pthread")
    endif()
    string(STRIP "${ZIMBLE_PC_LIBS}" ZIMBLE_PC_LIBS)
    list(JOIN ARG_REQUIRES ", " ZIMBLE_PC_REQUIRES)
    # Relocatable: found from the .pc file's own folder, wherever the prefix was put.
    file(RELATIVE_PATH ZIMBLE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
    string(REGEX REPLACE "/$" "" ZIMBLE_PC_TO_PREFIX "${ZIMBLE_PC_TO_PREFIX}")
    set(ZIMBLE_PC_NAME ${name})
    set(ZIMBLE_PC_DESCRIPTION ${description})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/zimble.pc.in ${PROJECT_BINARY_DIR}/package/${name}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/package/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
            COMPONENT dev)
endfunction()

zimble_pkgconfig(zimble-files "Files of a folder others can write to: no links followed, atomic replacement, line files"
                 LIBS zimble_files)
zimble_pkgconfig(zimble-rx "Reactive core: observables, subjects, operators, schedulers"
                 LIBS zimble_rx PTHREAD)
zimble_pkgconfig(zimble-engine "Game runtime: frame clock, scenes, components, UI and animation models"
                 LIBS zimble_engine_animation zimble_engine_ui zimble_engine REQUIRES zimble-rx zimble-files nlohmann_json)
zimble_pkgconfig(zimble-reactive "Easing, tween and time streams, tween components, stream helpers"
                 LIBS zimble_reactive REQUIRES zimble-engine)
zimble_pkgconfig(zimble-collections "Map interface, dictionary map and grouping (header-only)"
                 REQUIRES zimble-rx)
zimble_pkgconfig(zimble-buildconfig "The Xcode build-configuration record, its file and template"
                 LIBS zimble_buildconfig REQUIRES zimble-files nlohmann_json)
zimble_pkgconfig(zimble-web-client "Reactive HTTP client with its logger, over the engine web request"
                 LIBS zimble_web_client zimble_web_loggers zimble_web_utilities zimble_engine_web
                 REQUIRES zimble-engine libcurl openssl)
zimble_pkgconfig(zimble-arguments "Command-line options written as -name [value]"
                 LIBS zimble_arguments)

# ---- The game ------------------------------------------------------------------------------------

if(NOT TARGET zimble)
    return()
endif()

# zimble-ios is the same player answering as an iOS device: a development aid, not installed.
install(TARGETS zimble RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(TARGETS xcode-buildconfig webclient-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
# Resolve every symbol at start-up, so the relocation table can be read-only (Debian's hardening).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    foreach(program zimble xcode-buildconfig webclient-demo)
        target_link_options(${program} PRIVATE -Wl,-z,relro,-z,now)
    endforeach()
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zimble COMPONENT game
        REGEX "/scenes/test$" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/data/zimble.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
configure_file(${PROJECT_SOURCE_DIR}/data/com.tavrin.zimble.metainfo.xml
               ${PROJECT_BINARY_DIR}/data/com.tavrin.zimble.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/com.tavrin.zimble.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
if(TARGET zimble_icons)
    install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
            COMPONENT game)
endif()

# Man pages and the change log (of a native Debian package), compressed the Debian way (gzip -9n:
# no name, no time).
find_program(ZIMBLE_GZIP gzip)
set(compressed)
foreach(page zimble.6 xcode-buildconfig.1 webclient-demo.1 changelog)
    configure_file(${PROJECT_SOURCE_DIR}/data/${page} ${PROJECT_BINARY_DIR}/data/${page} @ONLY)
    if(ZIMBLE_GZIP)
        add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/data/${page}.gz
                           COMMAND ${ZIMBLE_GZIP} -9nf -k ${PROJECT_BINARY_DIR}/data/${page}
                           DEPENDS ${PROJECT_BINARY_DIR}/data/${page} VERBATIM)
        list(APPEND compressed ${PROJECT_BINARY_DIR}/data/${page}.gz)
        set(${page}_file ${PROJECT_BINARY_DIR}/data/${page}.gz)
    else()
        set(${page}_file ${PROJECT_BINARY_DIR}/data/${page})
    endif()
endforeach()
add_custom_target(zimble_data_files ALL DEPENDS ${compressed})
install(FILES ${zimble.6_file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${xcode-buildconfig.1_file} ${webclient-demo.1_file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT tools)
foreach(component game tools)
    set(package zimble)
    if(component STREQUAL "tools")
        set(package zimble-tools)
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
            COMPONENT ${component})
    if(ZIMBLE_GZIP)
        install(FILES ${changelog_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
                RENAME changelog.gz COMPONENT ${component})
    endif()
endforeach()

# ---- The Debian package --------------------------------------------------------------------------

set(CPACK_PACKAGE_NAME zimble)
set(CPACK_PACKAGE_VENDOR Tavrin)
set(CPACK_PACKAGE_CONTACT ${ZIMBLE_PACKAGE_CONTACT})
# The first line is the synopsis.
set(CPACK_DEBIAN_GAME_DESCRIPTION
    "timed soundboard game\n"
    "Zimble is a soundboard game made for phones, playable on the desktop:\n"
    "before the countdown bar runs out, tap the sound buttons, hold the long\n"
    "sounds, start a music track and bend it all with three sliders. Menus,\n"
    "dialogs and advertisements are played by local stand-ins, so nothing\n"
    "leaves the machine.\n"
    ".\n"
    "The player also runs headless with a scripted player, for servers and tests.")
string(JOIN "" CPACK_DEBIAN_GAME_DESCRIPTION ${CPACK_DEBIAN_GAME_DESCRIPTION})
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
    "commands of the Zimble libraries\n"
    "Two commands of the Zimble libraries: xcode-buildconfig writes and checks\n"
    "the Xcode build configuration of an iOS project, webclient-demo sends one\n"
    "HTTP request through the reactive web client and prints its curl-style log.")
string(JOIN "" CPACK_DEBIAN_TOOLS_DESCRIPTION ${CPACK_DEBIAN_TOOLS_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# zimble (the game) and zimble-tools; the libraries install with cmake --install only.
set(CPACK_COMPONENTS_ALL game tools)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME zimble)
set(CPACK_DEBIAN_GAME_FILE_NAME DEB-DEFAULT)
# Not free software (see data/copyright), so Debian's non-free area.
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION non-free/games)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zimble-tools)
set(CPACK_DEBIAN_TOOLS_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION non-free/devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian keeps games in /usr/games; the player finds ../share/zimble from there as well.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ZimbleDebianLayout.cmake)
# The window's text; found by file, so no shared-library dependency shows it.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS fonts-dejavu-core)
include(CPack)
