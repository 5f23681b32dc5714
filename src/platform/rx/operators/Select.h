/*
 * Maps each element through a selector and emits the result. An exception from the selector ends
 * the stream as its error, and the element produces no output.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

#include <optional>

namespace Platform::Rx::Ops {

// Decayed, so a selector returning `const E&` makes a stream of E values, not of references.
template <class S, class F>
using SelectResult = std::decay_t<std::invoke_result_t<F&, const ValueOf<S>&>>;

template <class S, class F>
class SelectObservable : public ObservableBase<SelectResult<S, F>, SelectObservable<S, F>> {
public:
    SelectObservable(S sourceIn, F selectorIn)
        : source(std::move(sourceIn)), selector(std::move(selectorIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        source.SubscribeCore(Link<O>(selector, std::move(observer)));
    }

private:
    template <class O>
    struct Link : Detail::Forwarding<O> {
        F selector;
        Link(F selectorIn, O&& downIn)
            : Detail::Forwarding<O>(std::move(downIn)), selector(std::move(selectorIn)) {}

        void OnNext(const ValueOf<S>& value) {
            // The optional lets the result be built inside the guarded call without a default
            // constructor, while delivery stays outside that guard.
            std::optional<SelectResult<S, F>> result;
            if (Detail::Guarded(this->down, [&] { result.emplace(selector(value)); })) {
                this->down.OnNext(*result);
            }
        }
    };

    S source;
    F selector;
};

} // namespace Platform::Rx::Ops
