/*
 * Passes elements on while noting that one was seen, and fills in for an empty source at
 * completion. Each subscription's link has its own flag and its own copy of the default, so
 * subscriptions do not affect each other.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

namespace Platform::Rx::Ops {

// Emits the default value before completing when the source completed without elements.
template <class S>
class DefaultIfEmptyObservable : public ObservableBase<ValueOf<S>, DefaultIfEmptyObservable<S>> {
public:
    using T = ValueOf<S>;

    DefaultIfEmptyObservable(S sourceIn, T valueIn)
        : source(std::move(sourceIn)), value(std::move(valueIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        source.SubscribeCore(Link<O>(value, std::move(observer)));
    }

private:
    template <class O>
    struct Link : Detail::Forwarding<O> {
        T fallback;
        bool seen = false;
        Link(T fallbackIn, O&& downIn)
            : Detail::Forwarding<O>(std::move(downIn)), fallback(std::move(fallbackIn)) {}

        void OnNext(const T& item) {
            seen = true;
            this->down.OnNext(item);
        }
        void OnCompleted() {
            // With a default of 0, a source giving 7 yields just 7, and an empty one yields 0 and
            // then completion.
            if (!seen) {
                this->down.OnNext(fallback);
            }
            this->down.OnCompleted();
        }
    };

    S source;
    T value;
};

} // namespace Platform::Rx::Ops
