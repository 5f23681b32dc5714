#pragma once

#include "platform/rx/ObservableBase.h"

namespace Platform::Rx::Ops {

// Passes elements while the predicate holds; the first that fails completes the stream.
template <class S, class P>
class TakeWhileObservable : public ObservableBase<ValueOf<S>, TakeWhileObservable<S, P>> {
public:
    TakeWhileObservable(S source, P predicate) : source(std::move(source)), predicate(std::move(predicate)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        source.SubscribeCore(Link<O>(predicate, std::move(observer)));
    }

private:
    template <class O>
    struct Link : Detail::Forwarding<O> {
        P predicate;
        Link(P predicate, O&& down)
            : Detail::Forwarding<O>(std::move(down)), predicate(std::move(predicate)) {}

        void OnNext(const ValueOf<S>& value) {
            bool pass = false;
            if (!Detail::Guarded(this->down, [&] { pass = predicate(value); })) {
                return;
            }
            if (pass) {
                this->down.OnNext(value);
            } else {
                this->down.OnCompleted();
            }
        }
    };

    S source;
    P predicate;
};

} // namespace Platform::Rx::Ops
