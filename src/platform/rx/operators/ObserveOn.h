/*
 * Decouples the thread that produces events from the one that delivers them. The source's link
 * pushes elements and the final event into a queue held by a shared control block, and the first
 * push into an idle queue schedules a drain that runs until the queue is empty or the observer is
 * disposed. The mutex guards the queue and the `scheduled` flag but is never held while downstream
 * runs.
 */
#pragma once

#include "platform/rx/ObservableBase.h"
#include "platform/rx/Scheduler.h"

#include <deque>
#include <memory>
#include <mutex>
#include <variant>

namespace Platform::Rx::Ops {

// Moves delivery onto the scheduler. Events are queued and one scheduled drain delivers them in
// order, so a multi-threaded scheduler cannot reorder them (the queue allocates per element).
template <class S>
class ObserveOnObservable : public ObservableBase<ValueOf<S>, ObserveOnObservable<S>> {
    using T = ValueOf<S>;

public:
    ObserveOnObservable(S sourceIn, std::shared_ptr<IScheduler> schedulerIn)
        : source(std::move(sourceIn)), scheduler(std::move(schedulerIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        auto control = std::make_shared<Control<O>>(scheduler, std::move(observer));
        // This pointer addresses the member but shares ownership of the whole control block, so
        // whoever holds the state keeps the block alive.
        SubscriptionStatePtr upstream(control, &control->upstream);
        // Weak because the block owns `down`: a strong reference from the observer's state back
        // into the block would close a cycle.
        control->down.State()->AddWeak(upstream);
        source.SubscribeCore(Link<O>{control, std::move(upstream)});
    }

private:
    struct Completed {};
    struct Failed {
        std::exception_ptr error;
    };
    using Event = std::variant<T, Failed, Completed>;

    template <class O>
    struct Control : std::enable_shared_from_this<Control<O>> {
        std::shared_ptr<IScheduler> scheduler;
        O down;
        // The source's subscription ends with its last event, not when that event is delivered.
        SubscriptionState upstream;
        std::mutex mutex;
        std::deque<Event> queue;
        bool scheduled = false;

        Control(std::shared_ptr<IScheduler> schedulerIn, O&& downIn)
            : scheduler(std::move(schedulerIn)), down(std::move(downIn)) {}

        void Push(Event event) {
            {
                std::lock_guard lock(mutex);
                queue.push_back(std::move(event));
                // At most one drain is outstanding. If three events arrive before it runs, the
                // first schedules it and the other two just join the queue.
                if (scheduled) {
                    return;
                }
                scheduled = true;
            }
            // Called after the lock is released, since a scheduler that runs the action inline
            // enters Drain, which takes the same non-recursive mutex.
            scheduler->Schedule([self = this->shared_from_this()] { self->Drain(); });
        }

        void Drain() {
            for (;;) {
                // Starts out as a default-constructed T, so element types need a default
                // constructor.
                Event event;
                {
                    std::lock_guard lock(mutex);
                    // The empty check and the flag reset share one lock, so a concurrent Push is
                    // either seen by this loop or schedules a new drain; no event is stranded.
                    if (queue.empty() || down.IsDisposed()) {
                        queue.clear();
                        scheduled = false;
                        return;
                    }
                    event = std::move(queue.front());
                    queue.pop_front();
                }
                if (event.index() == 0) {
                    down.OnNext(std::get<0>(event));
                } else if (event.index() == 1) {
                    down.OnError(std::get<1>(event).error);
                } else {
                    down.OnCompleted();
                }
            }
        }
    };

    template <class O>
    struct Link {
        std::shared_ptr<Control<O>> control;
        SubscriptionStatePtr state;

        void OnNext(const T& value) {
            if (!state->IsDisposed()) {
                control->Push(Event(std::in_place_index<0>, value));
            }
        }
        void OnError(std::exception_ptr error) { End(Event(Failed{std::move(error)})); }
        void OnCompleted() { End(Event(Completed{})); }
        bool IsDisposed() const noexcept { return state->IsDisposed(); }
        const SubscriptionStatePtr& State() const noexcept { return state; }

        void End(Event event) {
            // Only one final event gets in; elements arriving after it are dropped by the check in
            // OnNext.
            if (state->TryTerminate()) {
                control->Push(std::move(event));
                state->RunTeardown();
            }
        }
    };

    S source;
    std::shared_ptr<IScheduler> scheduler;
};

} // namespace Platform::Rx::Ops
