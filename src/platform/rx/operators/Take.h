/*
 * Limits a stream by putting a link between source and observer that counts down separately for
 * each subscription.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

namespace Platform::Rx::Ops {

// The first `count` elements, then completion (at once for a count of 0).
template <class S>
class TakeObservable : public ObservableBase<ValueOf<S>, TakeObservable<S>> {
public:
    TakeObservable(S sourceIn, std::size_t countIn) : source(std::move(sourceIn)), count(countIn) {}

    template <class O>
    void SubscribeCore(O observer) const {
        // The link completes only after an element, so a count of 0 is answered here and the
        // source is not subscribed.
        if (count == 0) {
            observer.OnCompleted();
            return;
        }
        source.SubscribeCore(Link<O>(count, std::move(observer)));
    }

private:
    template <class O>
    struct Link : Detail::Forwarding<O> {
        std::size_t remaining;
        Link(std::size_t count, O&& downIn) : Detail::Forwarding<O>(std::move(downIn)), remaining(count) {}

        void OnNext(const ValueOf<S>& value) {
            // Drops what a source sends after the last allowed element, so the unsigned count
            // cannot wrap.
            if (remaining == 0) {
                return;
            }
            --remaining;
            this->down.OnNext(value);
            // With a count of 2 the second element is followed by the completion at once, without
            // waiting for a third.
            if (remaining == 0) {
                this->down.OnCompleted();
            }
        }
    };

    S source;
    std::size_t count;
};

} // namespace Platform::Rx::Ops
