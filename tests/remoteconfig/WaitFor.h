#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace RemoteConfigTests {

// Work done on pool threads arrives soon: poll until it has (false after a generous bound).
inline bool WaitFor(const std::function<bool()>& done, std::function<void()> step = {}) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        if (step) {
            step();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace RemoteConfigTests
