/*
 * Runs the same source round after round for one observer. A shared control block holds the
 * observer, the rounds left and two flags, and each round subscribes under a fresh child state so
 * that its end does not end the whole subscription. A completing round either asks the running
 * loop to go on or, when that loop has already returned, starts a new one. An error goes straight
 * downstream and starts no further round.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

#include <memory>
#include <mutex>
#include <optional>

namespace Platform::Rx::Ops {

// Subscribes the source again after each completion (forever, or `count` times in all). A source
// that completes during its own subscription is repeated by a loop, not by recursion.
template <class S>
class RepeatObservable : public ObservableBase<ValueOf<S>, RepeatObservable<S>> {
public:
    RepeatObservable(S sourceIn, std::optional<std::size_t> countIn)
        : source(std::move(sourceIn)), count(countIn) {}

    template <class O>
    void SubscribeCore(O observer) const {
        // Zero rounds complete without touching the source; this also keeps the countdown in
        // RoundCompleted from wrapping below zero.
        if (count && *count == 0) {
            observer.OnCompleted();
            return;
        }
        auto control = std::make_shared<Control<O>>(source, count, std::move(observer));
        Control<O>::Run(control);
    }

private:
    template <class O>
    struct Control {
        S source;
        std::optional<std::size_t> remaining;
        O down;
        std::mutex mutex;
        bool subscribing = false;
        bool again = false;

        Control(S sourceIn, std::optional<std::size_t> count, O&& downIn)
            : source(std::move(sourceIn)), remaining(count), down(std::move(downIn)) {}

        static void Run(const std::shared_ptr<Control>& self) {
            for (;;) {
                if (self->down.IsDisposed()) {
                    return;
                }
                {
                    std::lock_guard lock(self->mutex);
                    self->subscribing = true;
                    self->again = false;
                }
                self->source.SubscribeCore(Round<O>{self, self->down.State()->CreateChild()});
                // Clearing `subscribing` and reading `again` under one lock settles who continues:
                // a completion on another thread either set `again` in time for this loop, or
                // finds `subscribing` false and calls Run itself.
                std::lock_guard lock(self->mutex);
                self->subscribing = false;
                if (!self->again) {
                    return;
                }
            }
        }

        // One round ended; true when the next round should start.
        bool RoundCompleted() {
            // With a count of 3 the value goes 2, 1, 0, and the third completion is the one passed
            // downstream. An empty optional skips the countdown and repeats without end.
            if (remaining && --*remaining == 0) {
                down.OnCompleted();
                return false;
            }
            return !down.IsDisposed();
        }
    };

    template <class O>
    struct Round {
        std::shared_ptr<Control<O>> control;
        SubscriptionStatePtr child;

        void OnNext(const ValueOf<S>& value) { control->down.OnNext(value); }
        void OnError(std::exception_ptr error) { control->down.OnError(std::move(error)); }
        void OnCompleted() {
            // A round counts once, even if its source reports completion again.
            if (!child->TryTerminate()) {
                return;
            }
            child->RunTeardown();
            if (!control->RoundCompleted()) {
                return;
            }
            {
                std::lock_guard lock(control->mutex);
                // The source completed inside its own SubscribeCore, so the loop further up the
                // stack takes the next round and the stack does not grow.
                if (control->subscribing) {
                    control->again = true;
                    return;
                }
            }
            Control<O>::Run(control);
        }
        bool IsDisposed() const noexcept { return child->IsDisposed(); }
        const SubscriptionStatePtr& State() const noexcept { return child; }
    };

    S source;
    std::optional<std::size_t> count;
};

} // namespace Platform::Rx::Ops
