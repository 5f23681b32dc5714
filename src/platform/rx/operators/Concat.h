/*
 * Chains two subscriptions behind one observer. The link keeps a copy of the second source and the
 * observer while the first source runs under a child state. Completion of the first ends just that
 * child and passes the observer on to the second, while an error goes downstream without
 * subscribing the second.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

#include <optional>

namespace Platform::Rx::Ops {

// The first source's elements, then (after it completed) the second's.
template <class S1, class S2>
class ConcatObservable : public ObservableBase<ValueOf<S1>, ConcatObservable<S1, S2>> {
    static_assert(std::same_as<ValueOf<S1>, ValueOf<S2>>, "Concat needs two streams of one element type");

public:
    ConcatObservable(S1 firstIn, S2 secondIn) : first(std::move(firstIn)), second(std::move(secondIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        auto child = observer.State()->CreateChild();
        first.SubscribeCore(Link<O>(second, std::move(child), std::move(observer)));
    }

private:
    template <class O>
    struct Link {
        S2 next;
        SubscriptionStatePtr child;
        std::optional<O> down; // handed to the second source on completion

        Link(S2 nextIn, SubscriptionStatePtr childIn, O&& downIn)
            : next(std::move(nextIn)), child(std::move(childIn)), down(std::move(downIn)) {}

        void OnNext(const ValueOf<S1>& value) {
            if (down) {
                down->OnNext(value);
            }
        }
        void OnError(std::exception_ptr error) {
            if (down) {
                down->OnError(std::move(error));
            }
        }
        void OnCompleted() {
            // TryTerminate lets one completion through, so a repeated one cannot subscribe the
            // second source twice.
            if (!down || !child->TryTerminate()) {
                return;
            }
            O observer = std::move(*down);
            down.reset();
            child->RunTeardown();
            // Asks the subscriber's own state, not the child that has just ended: if it was
            // disposed meanwhile, the second source is not started.
            if (!observer.IsDisposed()) {
                next.SubscribeCore(std::move(observer));
            }
        }
        bool IsDisposed() const noexcept { return child->IsDisposed(); }
        const SubscriptionStatePtr& State() const noexcept { return child; }
    };

    S1 first;
    S2 second;
};

} // namespace Platform::Rx::Ops
