# Run by CPack on the staged files before the Debian package is made: the player moves from
# usr/bin to usr/games, where Debian keeps games (its assets stay at ../share/zimble from there).
file(GLOB_RECURSE players ${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin/zimble)
foreach(player IN LISTS players)
    get_filename_component(usr ${player} DIRECTORY)
    get_filename_component(usr ${usr} DIRECTORY)
    file(MAKE_DIRECTORY ${usr}/games)
    file(RENAME ${player} ${usr}/games/zimble)
    file(GLOB left ${usr}/bin/*)
    if(NOT left)
        file(REMOVE_RECURSE ${usr}/bin)
    endif()
endforeach()

# What dh_strip leaves out too: the compiler's notes.
find_program(ZIMBLE_STRIP strip)
file(GLOB_RECURSE programs ${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin/* ${CPACK_TEMPORARY_DIRECTORY}/*/usr/games/*)
if(ZIMBLE_STRIP)
    foreach(program IN LISTS programs)
        execute_process(COMMAND ${ZIMBLE_STRIP} --remove-section=.comment --remove-section=.note ${program}
                        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
endif()
