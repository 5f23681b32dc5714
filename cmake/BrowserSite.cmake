# zimble_browser_site(<target> <main.cpp>): the player as a page. Builds <target> into
# ${CMAKE_BINARY_DIR}/site as zimble.js + zimble.wasm + zimble.data (the assets), and the
# zimble-site target puts index.html, its loader, the web app manifest and the two DejaVu faces next
# to them: static files only. scripts/build-web adds the icons and the service worker.
function(zimble_browser_site target main)
    set(site ${CMAKE_BINARY_DIR}/site)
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
        "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
        "SHELL:--exclude-file ${PROJECT_SOURCE_DIR}/assets/scenes/test")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/assets/scenes/build.json)

    foreach(face DejaVuSans.ttf DejaVuSans-Bold.ttf)
        string(MAKE_C_IDENTIFIER ${face} variable)
        find_file(ZIMBLE_FONT_${variable} ${face} PATHS ${PROJECT_SOURCE_DIR}/assets/fonts
                  /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
        if(NOT ZIMBLE_FONT_${variable})
            message(FATAL_ERROR "${face} not found: install fonts-dejavu-core (scripts/install-deps)")
        endif()
        list(APPEND fonts ${ZIMBLE_FONT_${variable}})
    endforeach()
    add_custom_target(zimble-site ALL
        COMMAND ${CMAKE_COMMAND} -E make_directory ${site}/fonts
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ZIMBLE_BROWSER_SITE}/index.html
                ${ZIMBLE_BROWSER_SITE}/loader.js ${ZIMBLE_BROWSER_SITE}/manifest.webmanifest ${site}/
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${fonts} ${site}/fonts/
        DEPENDS ${target} ${ZIMBLE_BROWSER_SITE}/index.html ${ZIMBLE_BROWSER_SITE}/loader.js
                ${ZIMBLE_BROWSER_SITE}/manifest.webmanifest
        COMMENT "Putting the page together in ${site}"
        VERBATIM)
endfunction()
