/*
 * Ends a stream at the first element its predicate rejects, using a link between source and
 * observer that tests each element before passing it on.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

namespace Platform::Rx::Ops {

// Passes elements while the predicate holds; the first that fails completes the stream.
template <class S, class P>
class TakeWhileObservable : public ObservableBase<ValueOf<S>, TakeWhileObservable<S, P>> {
public:
    TakeWhileObservable(S sourceIn, P predicateIn)
        : source(std::move(sourceIn)), predicate(std::move(predicateIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        // The predicate is copied into the link, so state held in it by value is not shared
        // between subscriptions.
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
            if (!Detail::Guarded(this->down, [&] { pass = predicate(value); })) {
                return;
            }
            if (pass) {
                this->down.OnNext(value);
            } else {
                // The rejected element itself is not delivered: with "less than 3", the input 1,
                // 2, 3 gives 1, 2 and then completion.
                this->down.OnCompleted();
            }
        }
    };

    S source;
    P predicate;
};

} // namespace Platform::Rx::Ops
