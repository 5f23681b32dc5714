#pragma once

#include "platform/rx/ObservableBase.h"
#include "platform/rx/SubjectCore.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <utility>

namespace Platform::Rx {

namespace Detail {

template <class T, class O>
class SubjectNodeOf final : public SubjectNode<T> {
public:
    // In `room` (the subscription's: one block per subscription) when given, else on the heap.
    static SubjectNodeOf* Make(O&& observer, void* room) {
        if (room != nullptr) {
            return new (room) SubjectNodeOf(std::move(observer), true);
        }
        return new SubjectNodeOf(std::move(observer), false);
    }

    void OnNext(const T& value) override {
        if constexpr (requires { observer.OnNextUnchecked(value); }) {
            observer.OnNextUnchecked(value);
        } else {
            observer.OnNext(value);
        }
    }
    void OnError(std::exception_ptr error) override {
        if (!observer.IsDisposed()) {
            observer.OnError(std::move(error));
        }
    }
    void OnCompleted() override {
        if (!observer.IsDisposed()) {
            observer.OnCompleted();
        }
    }
    void Release() noexcept override {
        if (inRoom) {
            // The room belongs to the state the observer holds: keep it until the node is gone.
            SubscriptionStatePtr owner = observer.State();
            this->~SubjectNodeOf();
        } else {
            delete this;
        }
    }

private:
    SubjectNodeOf(O&& chain, bool placedInRoom) : observer(std::move(chain)), inRoom(placedInRoom) {}
    ~SubjectNodeOf() = default;

    O observer;
    bool inRoom;
};

} // namespace Detail

// A hot stream: passes each element to the observers subscribed at that moment and keeps
// nothing. Subscribers after completion or error get that terminal event at once.
// Copies share one subject (reference semantics).
//
// Threads: Subscribe and Dispose may run on any thread while another publishes; publication
// (OnNext/OnError/OnCompleted) itself must not run on two threads at once. A subscriber that
// arrives during a publication may or may not get that element. A disposal from another thread
// stops delivery after at most the element in flight. Re-entrant use from inside a delivery
// (publishing, subscribing, disposing) is safe; a nested publication is delivered at once
// (depth first).
template <class T>
class Subject : public ObservableBase<T, Subject<T>> {
public:
    Subject() : core(Detail::SubjectCore::Make()) {}

    void OnNext(const T& value) const {
        Detail::SubjectCore::ReadGuard guard(*core);
        const auto* list = core->Current();
        if (list == nullptr) {
            return;
        }
        for (std::uint32_t i = 0, n = list->size.load(); i < n; ++i) {
            const auto& entry = list->At(i);
            if (!entry.state.load()->IsDisposed()) {
                static_cast<Detail::SubjectNode<T>*>(entry.node)->OnNext(value);
            }
        }
    }
    void OnError(std::exception_ptr error) const { core->Terminate(std::move(error)); }
    void OnCompleted() const { core->Terminate(nullptr); }
    bool HasObservers() const { return core->HasObservers(); }

    template <class O>
    void SubscribeCore(O observer) const {
        using Node = Detail::SubjectNodeOf<T, O>;
        SubscriptionState& state = *observer.State();
        // First, so that a disposal racing with this call finds the node or sees it never added.
        void* room = state.AddObserverList(core, sizeof(Node), alignof(Node));
        core->Join(state, Node::Make(std::move(observer), room));
    }

private:
    std::shared_ptr<Detail::SubjectCore> core;
};

} // namespace Platform::Rx
