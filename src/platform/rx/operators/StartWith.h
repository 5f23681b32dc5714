/*
 * Replays a stored list of values to a new observer, then hands that same observer to the source.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

#include <vector>

namespace Platform::Rx::Ops {

template <class S>
class StartWithObservable : public ObservableBase<ValueOf<S>, StartWithObservable<S>> {
public:
    StartWithObservable(S sourceIn, std::vector<ValueOf<S>> valuesIn)
        : source(std::move(sourceIn)), values(std::move(valuesIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        for (const auto& value : values) {
            // Checked before each value because a delivery may dispose the subscription; disposed
            // during the first of three, the other two are skipped.
            if (observer.IsDisposed()) {
                return;
            }
            observer.OnNext(value);
        }
        if (!observer.IsDisposed()) {
            source.SubscribeCore(std::move(observer));
        }
    }

private:
    S source;
    std::vector<ValueOf<S>> values;
};

} // namespace Platform::Rx::Ops
