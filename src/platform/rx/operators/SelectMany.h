/*
 * Flattens a stream of streams into one observer. A shared control block owns the observer, a
 * recursive mutex that lets one thread at a time deliver, and a count of work still running. Each
 * element raises the count and subscribes an inner stream under its own child state, and each
 * inner completion lowers it. Completion goes downstream when the count is zero and the source has
 * completed, whichever of the two happens last.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

#include <memory>
#include <mutex>
#include <optional>

namespace Platform::Rx::Ops {

template <class S, class F>
using InnerOf = std::remove_cvref_t<std::invoke_result_t<F&, const ValueOf<S>&>>;

// Subscribes to selector(value) for every element and merges what those inner streams emit.
// Completes when the source and every inner stream completed; the first error ends all.
template <class S, class F>
class SelectManyObservable : public ObservableBase<ValueOf<InnerOf<S, F>>, SelectManyObservable<S, F>> {
    using Inner = InnerOf<S, F>;
    using R = ValueOf<Inner>;
    static_assert(AnyObservable<Inner>, "the SelectMany selector must return an observable");

public:
    SelectManyObservable(S sourceIn, F selectorIn)
        : source(std::move(sourceIn)), selector(std::move(selectorIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        auto control = std::make_shared<Control<O>>(std::move(observer));
        // Points at the member but shares ownership of the control block, which therefore lives as
        // long as the source holds this state.
        SubscriptionStatePtr outer(control, &control->outer);
        // Weak because the block owns `down`; a strong reference back from the observer's state
        // would form a cycle.
        control->down.State()->AddWeak(outer);
        source.SubscribeCore(Outer<O>{selector, control, std::move(outer)});
        control->Finish(); // the source's own subscription is no longer pending
    }

private:
    template <class O>
    struct Control {
        O down;
        // The source's subscription: it ends when the source is done, while inner streams run on.
        SubscriptionState outer;
        // Recursive: an inner stream may emit while the outer delivery that started it runs.
        std::recursive_mutex mutex;
        // Example: a source emits two inner streams that finish at once, then completes, all while
        // being subscribed. The count goes 2, 1, 2, 1, OuterCompleted finds 1 and waits, and the
        // Finish at the end of SubscribeCore reaches 0 and completes.
        std::size_t active = 1; // the outer subscription's own Subscribe counts as one
        bool outerDone = false;

        explicit Control(O&& downIn) : down(std::move(downIn)) {}

        void Next(const R& value) {
            std::lock_guard lock(mutex);
            down.OnNext(value);
        }
        void Error(std::exception_ptr error) {
            std::lock_guard lock(mutex);
            down.OnError(std::move(error));
        }
        void Finish() {
            std::lock_guard lock(mutex);
            // Zero alone is not enough: between two elements of a slow source no inner stream may
            // be running, yet more can follow.
            if (--active == 0 && outerDone) {
                down.OnCompleted();
            }
        }
        void Start() {
            std::lock_guard lock(mutex);
            ++active;
        }
        void OuterCompleted() {
            std::lock_guard lock(mutex);
            // Ignores a second completion, and one that arrives after the subscription was
            // disposed.
            if (outer.IsDisposed()) {
                return;
            }
            outer.Dispose();
            outerDone = true;
            if (active == 0) {
                down.OnCompleted();
            }
        }
    };

    template <class O>
    struct InnerLink {
        std::shared_ptr<Control<O>> control;
        SubscriptionStatePtr child;

        void OnNext(const R& value) { control->Next(value); }
        void OnError(std::exception_ptr error) { control->Error(std::move(error)); }
        void OnCompleted() {
            // Lowers the count once per inner stream; a repeated completion would otherwise end
            // the result too early.
            if (child->TryTerminate()) {
                child->RunTeardown();
                control->Finish();
            }
        }
        bool IsDisposed() const noexcept { return child->IsDisposed(); }
        const SubscriptionStatePtr& State() const noexcept { return child; }
    };

    template <class O>
    struct Outer {
        F selector;
        std::shared_ptr<Control<O>> control;
        SubscriptionStatePtr state;

        void OnNext(const ValueOf<S>& value) {
            if (state->IsDisposed()) {
                return;
            }
            std::optional<Inner> inner;
            // Guards through this link rather than `down`, so a selector's exception passes
            // through Control::Error and its lock, as inner streams may be emitting on other
            // threads.
            if (!Rx::Detail::Guarded(*this, [&] { inner.emplace(selector(value)); })) {
                return;
            }
            // Counted before subscribing, because an inner stream may complete inside
            // SubscribeCore and call Finish at once.
            control->Start();
            inner->SubscribeCore(InnerLink<O>{control, control->down.State()->CreateChild()});
        }
        void OnError(std::exception_ptr error) {
            if (!state->IsDisposed()) {
                control->Error(std::move(error));
            }
        }
        void OnCompleted() { control->OuterCompleted(); }
        bool IsDisposed() const noexcept { return state->IsDisposed(); }
        const SubscriptionStatePtr& State() const noexcept { return state; }
    };

    S source;
    F selector;
};

} // namespace Platform::Rx::Ops
