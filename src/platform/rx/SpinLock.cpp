/*
 * Waits for a held lock by reading the flag until it looks free, then tries an exchange, which
 * another thread may win.
 */
#include "platform/rx/SpinLock.h"

#include <thread>

namespace Platform::Rx::Detail {

void SpinLock::LockContended() noexcept {
    for (int spins = 0;; ++spins) {
        while (locked.load(std::memory_order_relaxed)) {
            if (++spins > 64) {
                std::this_thread::yield();
            }
        }
        if (!locked.exchange(true, std::memory_order_acquire)) {
            return;
        }
    }
}

} // namespace Platform::Rx::Detail
