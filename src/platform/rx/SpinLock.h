#pragma once

#include <atomic>

namespace Platform::Rx::Detail {

// For the few instructions that guard a subscription's teardown list or a subject's observer
// list: cheaper than a mutex when uncontended, and it yields rather than burning a core when it
// is not.
class SpinLock {
public:
    void lock() noexcept {
        if (locked.exchange(true, std::memory_order_acquire)) {
            LockContended();
        }
    }
    void unlock() noexcept { locked.store(false, std::memory_order_release); }

private:
    void LockContended() noexcept;

    std::atomic<bool> locked{false};
};

} // namespace Platform::Rx::Detail
