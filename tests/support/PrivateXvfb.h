#pragma once

#include <cstdlib>
#include <string>

namespace TestSupport {

inline bool HaveXvfb() {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// The command prefix that runs a command under an X server of its own. The server picks a free
// display number itself, so tests running in parallel never race for one (as `xvfb-run -a` can).
inline std::string PrivateXvfb() {
    return "'" ZIMBLE_TEST_SUPPORT_DIR "/private-xvfb'";
}

} // namespace TestSupport
