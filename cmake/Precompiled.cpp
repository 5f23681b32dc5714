// Carries the shared precompiled headers (see zimble_precompiled in Zimble.cmake); nothing else.
