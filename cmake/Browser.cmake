# The browser build (emscripten): what the toolchain lacks or does differently from the desktop.
# Included by the top-level CMakeLists.txt when EMSCRIPTEN is set; scripts/build-web drives it.

# One thread: the pool's work and the emulated device's UI thread run as main-loop work, so the
# page serves from any static host (threads would need cross-origin isolation headers).
set(ZIMBLE_THREADS OFF CACHE BOOL "Real threads for the pool and the worker stand-ins" FORCE)

# Threads::Threads stands for nothing here.
add_library(Threads::Threads INTERFACE IMPORTED)

# nlohmann/json is header-only: its headers are copied next to the build (the sysroot keeps
# /usr/include out, and must), behind a package config that find_package() takes.
set(zimble_browser_include ${CMAKE_BINARY_DIR}/browser-include)
file(COPY /usr/include/nlohmann DESTINATION ${zimble_browser_include})
set(zimble_json_config ${CMAKE_BINARY_DIR}/browser-cmake/nlohmann_json)
file(WRITE ${zimble_json_config}/nlohmann_jsonConfig.cmake
     "if(NOT TARGET nlohmann_json::nlohmann_json)\n"
     "  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n"
     "  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES\n"
     "                        ${zimble_browser_include})\n"
     "endif()\n")
file(WRITE ${zimble_json_config}/nlohmann_jsonConfigVersion.cmake
     "set(PACKAGE_VERSION 3.11.2)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
set(nlohmann_json_DIR ${zimble_json_config} CACHE PATH "" FORCE)

# Exceptions are part of the engine's rules (a throwing hook is logged, the frame goes on). The
# WebAssembly exception instructions (every current phone browser has them) cost nothing until a
# throw; emscripten's JavaScript-based exceptions wrap every call that may throw and more than
# double the game's step. The toolchain links its -except builds of libc++ and libc++abi for them.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)
