# zimble_browser_site(<target> <main.cpp>): the player as a page. Builds <target> into
# ${CMAKE_BINARY_DIR}/site as zimble.js + zimble.wasm + zimble.data (the assets but their sound),
# and the zimble-site target puts next to them index.html, its loader, the web app manifest, the
# sound as MP3 (audio/) and the two DejaVu faces cut down to the glyphs the game draws, as WOFF2
# (fonts/): static files only. scripts/build-web adds the icons and the service worker, then .gz
# and .br twins of the files that compress.
function(zimble_browser_site target main)
    set(site ${CMAKE_BINARY_DIR}/site)
    set(made ${CMAKE_BINARY_DIR}/page)
    set(tools ${PROJECT_SOURCE_DIR}/tools/site)
    find_program(ZIMBLE_PYTHON NAMES python3 REQUIRED)
    find_program(ZIMBLE_LAME lame)
    find_program(ZIMBLE_PYFTSUBSET pyftsubset)
    if(NOT ZIMBLE_LAME OR NOT ZIMBLE_PYFTSUBSET)
        message(FATAL_ERROR "The page needs lame and pyftsubset (fonttools): run scripts/install-deps")
    endif()

    # The sound: MP3 files in the site, and the list the page decodes them by (js/sounds.js).
    file(GLOB clips CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/audio/*.wav)
    set(mp3s)
    foreach(clip IN LISTS clips)
        get_filename_component(name ${clip} NAME_WE)
        list(APPEND mp3s ${site}/audio/${name}.mp3)
    endforeach()
    add_custom_command(OUTPUT ${made}/sounds-list.js ${mp3s}
        COMMAND ${ZIMBLE_PYTHON} ${tools}/sounds.py ${PROJECT_SOURCE_DIR}/assets/audio ${site} ${made}/sounds-list.js
        DEPENDS ${clips} ${tools}/sounds.py
        COMMENT "Encoding the page's sound"
        VERBATIM)

    add_executable(${target} ${main})
    target_link_libraries(${target} PRIVATE zimble_app zimble_browser)
    zimble_warnings(${target})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME zimble SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${site})
    target_link_options(${target} PRIVATE
        -sENVIRONMENT=web
        -sALLOW_MEMORY_GROWTH=1
        -sFORCE_FILESYSTEM=1
        -lidbfs.js
        "SHELL:-sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,ccall"
        "SHELL:--pre-js ${made}/sounds-list.js"
        "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
        "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/assets/scenes/test"
        "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/assets/audio/*.wav")
    add_custom_target(${target}-sounds DEPENDS ${made}/sounds-list.js ${mp3s})
    add_dependencies(${target} ${target}-sounds)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/assets/scenes/build.json
                                                               ${made}/sounds-list.js)

    # The glyphs of every text the game can draw, found again at each build (tools/site/glyphs.py
    # rewrites the list only when it changed, and only then are the faces cut again).
    add_custom_target(${target}-glyphs
        COMMAND ${ZIMBLE_PYTHON} ${tools}/glyphs.py ${made}/glyphs.txt ${PROJECT_SOURCE_DIR}/src
                ${PROJECT_SOURCE_DIR}/assets/scenes
        BYPRODUCTS ${made}/glyphs.txt
        COMMENT "Finding the glyphs the game draws"
        VERBATIM)
    set(faces)
    foreach(face DejaVuSans DejaVuSans-Bold)
        string(MAKE_C_IDENTIFIER ${face} variable)
        find_file(ZIMBLE_FONT_${variable} ${face}.ttf PATHS ${PROJECT_SOURCE_DIR}/assets/fonts
                  /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
        if(NOT ZIMBLE_FONT_${variable})
            message(FATAL_ERROR "${face}.ttf not found: install fonts-dejavu-core (scripts/install-deps)")
        endif()
        # Hinting and layout features stay: the page's text is set as close to the desktop's as it can.
        add_custom_command(OUTPUT ${site}/fonts/${face}.woff2
            COMMAND ${CMAKE_COMMAND} -E make_directory ${site}/fonts
            COMMAND ${ZIMBLE_PYFTSUBSET} ${ZIMBLE_FONT_${variable}} --text-file=${made}/glyphs.txt --flavor=woff2
                    --layout-features=* --drop-tables+=FFTM --output-file=${site}/fonts/${face}.woff2
            DEPENDS ${made}/glyphs.txt ${ZIMBLE_FONT_${variable}}
            COMMENT "Cutting ${face} down to the game's glyphs"
            VERBATIM)
        list(APPEND faces ${site}/fonts/${face}.woff2)
    endforeach()

    add_custom_target(zimble-site ALL
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZIMBLE_BROWSER_SITE}/index.html
                ${ZIMBLE_BROWSER_SITE}/loader.js ${ZIMBLE_BROWSER_SITE}/manifest.webmanifest ${site}/
        # What earlier builds shipped in their place.
        COMMAND ${CMAKE_COMMAND} -E rm -f ${site}/fonts/DejaVuSans.ttf ${site}/fonts/DejaVuSans-Bold.ttf
        DEPENDS ${target} ${ZIMBLE_BROWSER_SITE}/index.html ${ZIMBLE_BROWSER_SITE}/loader.js
                ${ZIMBLE_BROWSER_SITE}/manifest.webmanifest ${faces}
        COMMENT "Putting the page together in ${site}"
        VERBATIM)
    add_dependencies(zimble-site ${target}-glyphs)
endfunction()
