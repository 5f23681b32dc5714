/*
 * Filters a stream through a link that runs a predicate on each element and passes on the accepted
 * ones, unchanged and in order.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

namespace Platform::Rx::Ops {

template <class S, class P>
class WhereObservable : public ObservableBase<ValueOf<S>, WhereObservable<S, P>> {
public:
    WhereObservable(S sourceIn, P predicateIn)
        : source(std::move(sourceIn)), predicate(std::move(predicateIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        // Each subscription tests with its own copy of the predicate.
        source.SubscribeCore(Link<O>(predicate, std::move(observer)));
    }

private:
    template <class O>
    struct Link : Detail::Forwarding<O> {
        P predicate;
        Link(P predicateIn, O&& downIn)
            : Detail::Forwarding<O>(std::move(downIn)), predicate(std::move(predicateIn)) {}

        void OnNext(const ValueOf<S>& value) {
            bool pass = false;
            // Guarded has to come first, since it runs the lambda that sets pass; a rejected
            // element is dropped without any signal.
            if (Detail::Guarded(this->down, [&] { pass = predicate(value); }) && pass) {
                this->down.OnNext(value);
            }
        }
    };

    S source;
    P predicate;
};

} // namespace Platform::Rx::Ops
