#pragma once

#include "platform/rx/Disposable.h"
#include "platform/rx/SpinLock.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Rx {

// The one disposal flag of a subscription and what to end with it. Every operator of a chain
// shares it; sources check it once per element, the terminal observer checks it before it
// delivers. Inner subscriptions (concat, select-many, zip...) get a child that ends with it.
class SubscriptionState final : public IDisposable {
public:
    SubscriptionState() = default;
    SubscriptionState(const SubscriptionState&) = delete;
    SubscriptionState& operator=(const SubscriptionState&) = delete;

    static std::shared_ptr<SubscriptionState> Make() { return std::make_shared<SubscriptionState>(); }

    bool IsDisposed() const noexcept { return disposed.load(std::memory_order_acquire); }

    // Sets the flag and runs the teardown once.
    void Dispose() override {
        if (!disposed.exchange(true, std::memory_order_acq_rel)) {
            RunTeardown();
        }
    }

    // For the terminal observer: true exactly once (and not after Dispose()); the caller
    // delivers the terminal event, then calls RunTeardown().
    bool TryTerminate() noexcept { return !disposed.exchange(true, std::memory_order_acq_rel); }
    void RunTeardown();

    // Disposed with this subscription (at once when that already happened).
    void Add(Disposable item);
    // Same, without keeping the item alive (for items owned by the source, such as a subject's node).
    void AddWeak(std::weak_ptr<IDisposable> item);
    // A new subscription that is disposed with this one; the parent keeps it only weakly.
    std::shared_ptr<SubscriptionState> CreateChild();

private:
    struct Entry {
        std::shared_ptr<IDisposable> strong;
        std::weak_ptr<IDisposable> weak;
        bool Empty() const noexcept { return !strong && weak.expired(); }
        void Dispose() const;
    };
    void Push(Entry entry);

    std::atomic<bool> disposed{false};
    Detail::SpinLock mutex;
    bool tornDown = false;
    Entry first; // most subscriptions have one item: no vector for them
    std::vector<Entry> teardown;
};

using SubscriptionStatePtr = std::shared_ptr<SubscriptionState>;

} // namespace Platform::Rx
