/*
 * Emits the first element that satisfies the predicate, then completes at once without waiting for
 * the source. A source that completes before a match produces an EmptySequenceError instead,
 * whether it was empty or just had no matching element.
 */
#pragma once

#include "platform/rx/Errors.h"
#include "platform/rx/ObservableBase.h"

namespace Platform::Rx::Ops {

template <class S, class P>
class FirstObservable : public ObservableBase<ValueOf<S>, FirstObservable<S, P>> {
public:
    using T = ValueOf<S>;

    FirstObservable(S sourceIn, P predicateIn)
        : source(std::move(sourceIn)), predicate(std::move(predicateIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        source.SubscribeCore(Link<O>(predicate, std::move(observer)));
    }

private:
    template <class O>
    struct Link : Detail::Forwarding<O> {
        P predicate;
        bool done = false;
        Link(P predicateIn, O&& downIn)
            : Detail::Forwarding<O>(std::move(downIn)), predicate(std::move(predicateIn)) {}

        void OnNext(const T& value) {
            if (done) {
                return;
            }
            bool match = false;
            if (!Detail::Guarded(this->down, [&] { match = predicate(value); }) || !match) {
                return;
            }
            // Set before forwarding, so an element or completion that arrives while downstream is
            // still handling this one is ignored; otherwise a second element or a false empty
            // error could follow.
            done = true;
            this->down.OnNext(value);
            this->down.OnCompleted();
        }
        void OnCompleted() {
            if (!done) {
                this->down.OnError(std::make_exception_ptr(EmptySequenceError()));
            }
        }
    };

    S source;
    P predicate;
};

} // namespace Platform::Rx::Ops
