/*
 * Keeps what must end with a subscription and ends it once. Add, AddWeak and AddObserverList wrap
 * their argument in an Entry and hand it to Push, which stores it until RunTeardown takes the
 * whole set, or disposes it on the spot once teardown has begun. The lock covers only this
 * hand-over, so an item's Dispose can call back into the same state without spinning on a lock its
 * own thread holds.
 */
#include "platform/rx/SubscriptionState.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Platform::Rx {

SubscriptionState::~SubscriptionState() = default;

void SubscriptionState::Entry::Dispose(const SubscriptionState& owner) const {
    if (strong) {
        strong->Dispose();
    } else if (auto item = weak.lock()) {
        item->Dispose();
    } else if (auto source = list.lock()) {
        source->RemoveObserversOf(owner);
    }
}

void SubscriptionState::RunTeardown() {
    Entry single;
    std::vector<Entry> taken;
    {
        std::lock_guard lock(mutex);
        if (tornDown) {
            return;
        }
        tornDown = true;
        // Moved out in the same locked step that sets tornDown: an item added earlier is in this
        // batch, a later one is disposed by Push, and none is missed or disposed twice.
        single = std::move(first);
        taken.swap(teardown);
    }
    // Run them all even when one throws; the first failure is passed on afterwards.
    std::exception_ptr failure;
    try {
        single.Dispose(*this);
    } catch (...) {
        failure = std::current_exception();
    }
    for (auto& entry : taken) {
        try {
            entry.Dispose(*this);
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void* SubscriptionState::Push(Entry entry, std::size_t roomFor, std::size_t alignment) {
    {
        std::lock_guard lock(mutex);
        if (!tornDown) {
            void* given = nullptr;
            // Given once and never taken back. A 128-byte object fits; a 129-byte one gets null
            // and leaves the room free for a later caller.
            if (roomFor != 0 && roomFor <= RoomSize && alignment <= alignof(std::max_align_t) && !roomTaken) {
                roomTaken = true;
                given = room;
            }
            // An expired weak entry counts as empty, so this slot can be refilled later and
            // disposal need not follow the order of adding.
            if (first.Empty()) {
                first = std::move(entry);
                return given;
            }
            // Long-lived parents (repeat, select-many) collect ended children: drop them
            // before the vector grows.
            if (teardown.size() == teardown.capacity() && !teardown.empty()) {
                std::erase_if(teardown, [](const Entry& e) { return e.Empty(); });
            }
            teardown.push_back(std::move(entry));
            return given;
        }
    }
    entry.Dispose(*this);
    return nullptr;
}

void SubscriptionState::Add(Disposable item) {
    if (!item.IsEmpty()) {
        Push(Entry{item.Target(), {}, {}});
    }
}

void SubscriptionState::AddWeak(std::weak_ptr<IDisposable> item) {
    Push(Entry{nullptr, std::move(item), {}});
}

void* SubscriptionState::AddObserverList(std::weak_ptr<Detail::IObserverList> list, std::size_t size,
                                         std::size_t alignment) {
    return Push(Entry{nullptr, {}, std::move(list)}, size, alignment);
}

std::shared_ptr<SubscriptionState> SubscriptionState::CreateChild() {
    auto child = Make();
    AddWeak(child);
    return child;
}

} // namespace Platform::Rx
