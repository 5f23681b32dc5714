/*
 * Carries out the ending of subscriptions: one-shot actions, groups and single replaceable slots.
 * The group and the slot share a pattern: change the state under the mutex, release it, then call
 * Dispose() on what was taken out. An item's Dispose() can run code that calls back into the same
 * object, and std::mutex is not recursive, so disposing under the lock could deadlock.
 */
#include "platform/rx/Disposable.h"

#include <algorithm>
#include <utility>

namespace Platform::Rx {

namespace {

class ActionDisposable final : public IDisposable {
public:
    explicit ActionDisposable(std::function<void()> action) : action(std::move(action)) {}

    void Dispose() override {
        // The first caller wins the exchange; a concurrent second call returns at once, without
        // waiting for the action to finish.
        if (!done.exchange(true, std::memory_order_acq_rel)) {
            // Moved to a local so that what the action captured is released when this call ends,
            // not when the last handle goes.
            auto run = std::move(action);
            if (run) {
                run();
            }
        }
    }

private:
    std::atomic<bool> done{false};
    std::function<void()> action;
};

} // namespace

Disposable Disposable::Create(std::function<void()> action) {
    return Disposable(std::make_shared<ActionDisposable>(std::move(action)));
}

ScopedDisposable& ScopedDisposable::operator=(ScopedDisposable&& other) noexcept {
    if (this != &other) {
        auto previous = std::exchange(handle, std::exchange(other.handle, {}));
        previous.Dispose();
    }
    return *this;
}

void CompositeDisposable::Add(Disposable item) {
    {
        std::lock_guard lock(mutex);
        if (!disposed.load(std::memory_order_relaxed)) {
            items.push_back(std::move(item));
            return;
        }
    }
    item.Dispose();
}

bool CompositeDisposable::Remove(const Disposable& item) {
    {
        std::lock_guard lock(mutex);
        // Handles compare by target, so a copy of the added handle finds it too; an item added
        // twice loses one entry per call.
        auto found = std::find(items.begin(), items.end(), item);
        if (found == items.end()) {
            return false;
        }
        items.erase(found);
    }
    item.Dispose();
    return true;
}

void CompositeDisposable::Clear() {
    std::vector<Disposable> taken;
    {
        std::lock_guard lock(mutex);
        // The list is empty before the loop starts, so an item added by a callback during the loop
        // stays in the group.
        taken.swap(items);
    }
    for (auto& item : taken) {
        item.Dispose();
    }
}

void CompositeDisposable::Dispose() {
    std::vector<Disposable> taken;
    {
        std::lock_guard lock(mutex);
        // Flag and list change under one lock: a racing Add() either gets its item into the taken
        // list or sees the flag and disposes it itself.
        if (disposed.exchange(true, std::memory_order_acq_rel)) {
            return;
        }
        taken.swap(items);
    }
    for (auto& item : taken) {
        item.Dispose();
    }
}

std::size_t CompositeDisposable::Count() const {
    std::lock_guard lock(mutex);
    return items.size();
}

void SerialDisposable::Set(Disposable item) {
    Disposable previous;
    {
        std::lock_guard lock(mutex);
        if (!disposed.load(std::memory_order_relaxed)) {
            previous = std::exchange(current, std::move(item));
            // Emptied so that the last line does nothing; once the slot is disposed, item keeps
            // its target and is ended there.
            item = {};
        }
    }
    previous.Dispose();
    item.Dispose();
}

Disposable SerialDisposable::Get() const {
    std::lock_guard lock(mutex);
    return current;
}

void SerialDisposable::Dispose() {
    Disposable previous;
    {
        std::lock_guard lock(mutex);
        if (disposed.exchange(true, std::memory_order_acq_rel)) {
            return;
        }
        previous = std::exchange(current, {});
    }
    previous.Dispose();
}

} // namespace Platform::Rx
