#pragma once

#include <atomic>
#include <thread>

namespace Platform::Rx::Detail {

// For the few instructions that guard a subscription's teardown list: cheaper than a mutex
// when uncontended, and it yields rather than burning a core when it is not.
class SpinLock {
public:
    void lock() noexcept {
        for (int spins = 0; locked.exchange(true, std::memory_order_acquire); ++spins) {
            while (locked.load(std::memory_order_relaxed)) {
                if (++spins > 64) {
                    std::this_thread::yield();
                }
            }
        }
    }
    void unlock() noexcept { locked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked{false};
};

} // namespace Platform::Rx::Detail
