/*
 * Drops a fixed number of leading elements and forwards the rest. The countdown lives in the link,
 * so every subscription skips its own elements.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

namespace Platform::Rx::Ops {

template <class S>
class SkipObservable : public ObservableBase<ValueOf<S>, SkipObservable<S>> {
public:
    SkipObservable(S sourceIn, std::size_t countIn) : source(std::move(sourceIn)), count(countIn) {}

    template <class O>
    void SubscribeCore(O observer) const {
        source.SubscribeCore(Link<O>(count, std::move(observer)));
    }

private:
    template <class O>
    struct Link : Detail::Forwarding<O> {
        std::size_t remaining;
        Link(std::size_t count, O&& downIn) : Detail::Forwarding<O>(std::move(downIn)), remaining(count) {}

        void OnNext(const ValueOf<S>& value) {
            // With a count of 2, the elements 5, 6, 7 become just 7; a count of 0 forwards
            // everything.
            if (remaining > 0) {
                --remaining;
                return;
            }
            this->down.OnNext(value);
        }
    };

    S source;
    std::size_t count;
};

} // namespace Platform::Rx::Ops
