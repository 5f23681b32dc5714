# Installs the game into a temporary prefix; its desktop entry and metainfo pass their validators,
# the icons and man pages are where desktops and man look, and the installed player plays a
# headless game from another working folder, with none of the developer variables set.
include(${CMAKE_CURRENT_LIST_DIR}/InstallSupport.cmake)

make_temp_dir(TEMP)
set(prefix ${TEMP}/prefix)
run("installing the game" COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component game)

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
    fail("desktop-file-validate and appstreamcli are needed (scripts/install-deps)")
endif()
run("desktop-file-validate" COMMAND ${DESKTOP_FILE_VALIDATE} ${prefix}/share/applications/zimble.desktop)
if(NOT RUN_OUTPUT STREQUAL "")
    fail("desktop-file-validate: ${RUN_OUTPUT}")
endif()
run("appstreamcli validate" COMMAND ${APPSTREAMCLI} validate --pedantic --no-net
    ${prefix}/share/metainfo/com.tavrin.zimble.metainfo.xml)

set(expected share/man/man6/zimble.6.gz share/doc/zimble/copyright share/zimble/scenes/build.json)
if(ICONS)
    list(APPEND expected share/icons/hicolor/scalable/apps/zimble.svg)
    foreach(size 16 22 24 32 48 64 128 256 512)
        list(APPEND expected share/icons/hicolor/${size}x${size}/apps/zimble.png)
    endforeach()
endif()
foreach(file IN LISTS expected)
    if(NOT EXISTS ${prefix}/${file})
        fail("not installed: ${file}")
    endif()
endforeach()
# Each PNG is as large as the folder it is in says (the IHDR width and height, big-endian).
if(ICONS)
    foreach(size 16 22 24 32 48 64 128 256 512)
        file(READ ${prefix}/share/icons/hicolor/${size}x${size}/apps/zimble.png header OFFSET 16 LIMIT 8 HEX)
        math(EXPR expected_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
        string(REGEX REPLACE "^0x" "" hex "${expected_size}")
        string(LENGTH "${hex}" digits)
        math(EXPR pad "8 - ${digits}")
        string(REPEAT "0" ${pad} zeros)
        if(NOT header STREQUAL "${zeros}${hex}${zeros}${hex}")
            fail("the ${size}x${size} icon is not ${size} by ${size} pixels (IHDR ${header})")
        endif()
    endforeach()
endif()

# Built with the stack protector, as Debian's hardening asks.
run("reading the player's symbols" COMMAND nm -D ${prefix}/bin/zimble)
if(NOT RUN_OUTPUT MATCHES "__stack_chk_fail")
    fail("the installed player is built without -fstack-protector-strong")
endif()
# No placeholder address in what the package says about itself.
foreach(file share/doc/zimble/copyright share/metainfo/com.tavrin.zimble.metainfo.xml)
    file(READ ${prefix}/${file} text)
    if(text MATCHES "example\\.(com|org|net)")
        fail("a placeholder address in ${file}")
    endif()
endforeach()

file(MAKE_DIRECTORY ${TEMP}/elsewhere)
run("the installed player" COMMAND ${CMAKE_COMMAND} -E env --unset=ZIMBLE_SOURCE_DIR --unset=ZIMBLE_ASSETS_DIR
    ${prefix}/bin/zimble -headless -autoplay -games 1 -data ${TEMP}/data WORKING_DIRECTORY ${TEMP}/elsewhere)
if(NOT RUN_OUTPUT MATCHES "Played 1 game")
    fail("the installed player did not play:\n${RUN_OUTPUT}")
endif()

file(REMOVE_RECURSE ${TEMP})
