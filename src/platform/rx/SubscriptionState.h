#pragma once

#include "platform/rx/Disposable.h"
#include "platform/rx/SpinLock.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Rx {

class SubscriptionState;

namespace Detail {

// A source that keeps observers of a subscription (a subject): ends those of `state`.
class IObserverList {
public:
    virtual void RemoveObserversOf(const SubscriptionState& state) = 0;

protected:
    ~IObserverList() = default;
};

} // namespace Detail

// The one disposal flag of a subscription and what to end with it. Every operator of a chain
// shares it; sources check it once per element, the terminal observer checks it before it
// delivers. Inner subscriptions (concat, select-many, zip...) get a child that ends with it.
class SubscriptionState final : public IDisposable {
public:
    // Bytes a source may use for the one object it keeps per subscription (a subject's node with
    // the observer chain in it), so that subscribing takes a single block.
    static constexpr std::size_t RoomSize = 128;

    // Not defaulted: make_shared would zero the room first.
    SubscriptionState() noexcept {}
    ~SubscriptionState() override;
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
    // Same, without keeping the item alive (for items owned by the source, such as a replay node).
    void AddWeak(std::weak_ptr<IDisposable> item);
    // The source's observers of this subscription are removed from it with this subscription.
    // Also hands out the room for one object, once per subscription (null when it is taken or
    // too small), so that a source's node for this subscription needs no block of its own.
    // What is built there must be destroyed while this state is alive (it usually holds it).
    void* AddObserverList(std::weak_ptr<Detail::IObserverList> list, std::size_t size, std::size_t alignment);
    // A new subscription that is disposed with this one; the parent keeps it only weakly.
    std::shared_ptr<SubscriptionState> CreateChild();

private:
    struct Entry {
        std::shared_ptr<IDisposable> strong;
        std::weak_ptr<IDisposable> weak;
        std::weak_ptr<Detail::IObserverList> list;
        bool Empty() const noexcept { return !strong && weak.expired() && list.expired(); }
        void Dispose(const SubscriptionState& owner) const;
    };
    // Also takes the room when asked for `roomFor` bytes and they are free.
    void* Push(Entry entry, std::size_t roomFor = 0, std::size_t alignment = 1);

    alignas(std::max_align_t) std::byte room[RoomSize];
    std::atomic<bool> disposed{false};
    bool roomTaken = false; // under the lock
    Detail::SpinLock mutex;
    bool tornDown = false;
    Entry first; // most subscriptions have one item: no vector for them
    std::vector<Entry> teardown;
};

using SubscriptionStatePtr = std::shared_ptr<SubscriptionState>;

} // namespace Platform::Rx
