#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace TestSupport {

// How long a test waits for work on another thread before it fails. Generous, since sanitizer
// builds on a loaded machine are slow; a passing test never waits this long.
inline constexpr std::chrono::seconds WaitBound{30};

// Polls until `done` holds: true, or false once the bound has passed. `step` runs between polls
// (one engine frame, for instance).
inline bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step = {}) {
    const auto giveUp = std::chrono::steady_clock::now() + WaitBound;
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

// True once the future is ready, false if it is not within the bound.
template <class T>
bool WaitFor(const std::future<T>& future) {
    return future.wait_for(WaitBound) == std::future_status::ready;
}

// Waits on the condition variable until `done` holds (the lock held), within the bound.
template <class Predicate>
bool WaitFor(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Predicate done) {
    return changed.wait_for(lock, WaitBound, std::move(done));
}

} // namespace TestSupport
