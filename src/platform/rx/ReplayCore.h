#pragma once

#include "platform/rx/ObservableBase.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace Platform::Rx::Detail {

struct CompletedEvent {};
struct ErrorEvent {
    std::exception_ptr error;
};
template <class T>
using Notification = std::variant<T, ErrorEvent, CompletedEvent>;

// One observer of a replaying subject. Events are delivered one at a time and in order: an event
// that arrives while another is being delivered (the replay on the subscribing thread, or a
// re-entrant publication) is queued and delivered by the thread already delivering.
template <class T>
class ReplayNode : public IDisposable {
public:
    void Deliver(const T& value) {
        std::unique_lock lock(mutex);
        if (draining) {
            pending.emplace_back(std::in_place_index<0>, value);
            return;
        }
        draining = true;
        lock.unlock();
        Drain(&value, nullptr);
    }

    void Deliver(Notification<T> event) {
        std::unique_lock lock(mutex);
        if (draining) {
            pending.push_back(std::move(event));
            return;
        }
        draining = true;
        lock.unlock();
        Drain(nullptr, &event);
    }

    // Called by the subscribing thread, which owns the delivery until the queue is empty.
    void StartReplay(std::deque<Notification<T>> history) {
        pending = std::move(history);
        draining = true;
    }
    void FinishReplay() { Drain(nullptr, nullptr); }

    bool IsDisposed() const noexcept { return state->IsDisposed(); }

protected:
    explicit ReplayNode(SubscriptionState* stateIn) noexcept : state(stateIn) {}
    virtual void Emit(const T& value) = 0;
    virtual void EmitError(std::exception_ptr error) = 0;
    virtual void EmitCompleted() = 0;

private:
    void EmitEvent(const Notification<T>& event) {
        if (IsDisposed()) {
            return;
        }
        if (event.index() == 0) {
            Emit(std::get<0>(event));
        } else if (event.index() == 1) {
            EmitError(std::get<1>(event).error);
        } else {
            EmitCompleted();
        }
    }

    void Drain(const T* firstValue, const Notification<T>* firstEvent) {
        // Give the delivery up even when an observer throws, so later events are not stuck.
        struct Release {
            ReplayNode& node;
            bool done = false;
            ~Release() {
                if (!done) {
                    std::lock_guard lock(node.mutex);
                    node.draining = false;
                }
            }
        } release{*this};
        if (firstValue != nullptr && !IsDisposed()) {
            Emit(*firstValue);
        } else if (firstEvent != nullptr) {
            EmitEvent(*firstEvent);
        }
        for (;;) {
            std::optional<Notification<T>> next;
            {
                std::lock_guard lock(mutex);
                if (pending.empty()) {
                    draining = false;
                    release.done = true;
                    return;
                }
                next.emplace(std::move(pending.front()));
                pending.pop_front();
            }
            EmitEvent(*next);
        }
    }

    SubscriptionState* state; // owned by the node's observer
    std::mutex mutex;
    bool draining = false;
    std::deque<Notification<T>> pending;
};

template <class T>
class ReplayCore;

template <class T, class O>
class ReplayNodeOf final : public ReplayNode<T> {
public:
    ReplayNodeOf(O observerIn, std::weak_ptr<ReplayCore<T>> coreIn)
        : ReplayNode<T>(observerIn.State().get()), observer(std::move(observerIn)), core(std::move(coreIn)) {}

    void Dispose() override {
        if (auto owner = core.lock()) {
            owner->Remove(this);
        }
    }

protected:
    void Emit(const T& value) override { observer.OnNext(value); }
    void EmitError(std::exception_ptr error) override { observer.OnError(std::move(error)); }
    void EmitCompleted() override { observer.OnCompleted(); }

private:
    O observer;
    std::weak_ptr<ReplayCore<T>> core;
};

// Keeps the last `capacity` elements (and the terminal event) for later subscribers. The
// history a subscriber gets and the publications it receives meet under one lock, so each
// element reaches each subscriber exactly once, also when publishing and subscribing run on
// two threads at the same moment.
template <class T>
class ReplayCore {
public:
    using Node = ReplayNode<T>;
    using List = std::vector<std::shared_ptr<Node>>;
    static constexpr std::size_t Unbounded = std::numeric_limits<std::size_t>::max();

    // `historyAfterEnd` false: a subscriber arriving after the end gets only the terminal event
    // (the latest-value subject's rule).
    explicit ReplayCore(std::size_t capacityIn, bool historyAfterEndIn = true)
        : capacity(capacityIn), historyAfterEnd(historyAfterEndIn) {}

    void OnNext(const T& value) {
        std::shared_ptr<const List> list;
        {
            std::lock_guard lock(mutex);
            if (terminal) {
                return;
            }
            if (capacity == 0) {
                // nothing kept
            } else {
                if (buffer.size() == capacity) {
                    buffer.pop_front();
                }
                buffer.push_back(value);
            }
            list = observers;
        }
        if (list) {
            for (const auto& node : *list) {
                node->Deliver(value);
            }
        }
    }

    void OnError(std::exception_ptr error) { Terminate(Notification<T>(ErrorEvent{std::move(error)})); }
    void OnCompleted() { Terminate(Notification<T>(CompletedEvent{})); }

    template <class O>
    void Subscribe(O observer, const std::shared_ptr<ReplayCore>& self) {
        auto state = observer.State();
        auto node = std::make_shared<ReplayNodeOf<T, O>>(std::move(observer), self);
        {
            std::lock_guard lock(mutex);
            std::deque<Notification<T>> history;
            if (!terminal || historyAfterEnd) {
                for (const auto& value : buffer) {
                    history.emplace_back(std::in_place_index<0>, value);
                }
            }
            if (terminal) {
                history.push_back(*terminal);
            } else {
                auto next = std::make_shared<List>(observers ? *observers : List{});
                next->push_back(node);
                observers = std::move(next);
            }
            node->StartReplay(std::move(history));
        }
        state->AddWeak(node);
        node->FinishReplay();
    }

    void Remove(const Node* target) {
        std::lock_guard lock(mutex);
        if (!observers) {
            return;
        }
        auto next = std::make_shared<List>();
        for (const auto& node : *observers) {
            if (node.get() != target) {
                next->push_back(node);
            }
        }
        observers = std::move(next);
    }

    bool HasObservers() const {
        std::lock_guard lock(mutex);
        return observers && !observers->empty();
    }

    // The latest element kept, if any.
    std::optional<T> Latest() const {
        std::lock_guard lock(mutex);
        if (buffer.empty()) {
            return std::nullopt;
        }
        return buffer.back();
    }

    std::exception_ptr Error() const {
        std::lock_guard lock(mutex);
        return terminal && terminal->index() == 1 ? std::get<1>(*terminal).error : nullptr;
    }

private:
    void Terminate(Notification<T> event) {
        std::shared_ptr<const List> list;
        {
            std::lock_guard lock(mutex);
            if (terminal) {
                return;
            }
            terminal = event;
            list = std::move(observers);
        }
        if (!list) {
            return;
        }
        std::exception_ptr thrown;
        for (const auto& node : *list) {
            try {
                node->Deliver(event);
            } catch (...) {
                if (!thrown) {
                    thrown = std::current_exception();
                }
            }
        }
        if (thrown) {
            std::rethrow_exception(thrown);
        }
    }

    mutable std::mutex mutex;
    std::size_t capacity;
    bool historyAfterEnd;
    std::deque<T> buffer;
    std::optional<Notification<T>> terminal;
    std::shared_ptr<const List> observers;
};

} // namespace Platform::Rx::Detail
