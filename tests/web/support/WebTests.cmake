# Shared by the web test folders: cpp-httplib (with its TLS defines) and OpenSSL for test servers.
if(NOT TARGET PkgConfig::ZIMBLE_HTTPLIB)
    pkg_check_modules(ZIMBLE_HTTPLIB REQUIRED IMPORTED_TARGET GLOBAL cpp-httplib)
endif()
find_package(OpenSSL REQUIRED)
set(ZIMBLE_WEB_TEST_LIBS PkgConfig::ZIMBLE_HTTPLIB OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
