# Install rules, the CMake package of the libraries and the Debian package of the game.

include(GNUInstallDirs)

# The build tree keeps the installed layout (bin/ beside share/zimble), so the player finds its
# assets next to its executable the same way in both.
if(TARGET zimble)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/share)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/share/zimble SYMBOLIC COPY_ON_ERROR)
endif()
