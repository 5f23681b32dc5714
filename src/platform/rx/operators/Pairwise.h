/*
 * Turns a stream into overlapping pairs of neighbours: 1, 2, 3 becomes (1, 2) and (2, 3). The link
 * remembers one element per subscription, so the first element produces no output and a source
 * with a single element yields no pair.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

#include <optional>

namespace Platform::Rx {

template <class T>
struct Pair {
    T Previous;
    T Current;
    friend bool operator==(const Pair&, const Pair&) = default;
};

} // namespace Platform::Rx

namespace Platform::Rx::Ops {

template <class S>
class PairwiseObservable : public ObservableBase<Pair<ValueOf<S>>, PairwiseObservable<S>> {
public:
    using T = ValueOf<S>;

    explicit PairwiseObservable(S sourceIn) : source(std::move(sourceIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        source.SubscribeCore(Link<O>(std::move(observer)));
    }

private:
    template <class O>
    struct Link : Detail::Forwarding<O> {
        Detail::Slot<T> previous;
        explicit Link(O&& downIn) : Detail::Forwarding<O>(std::move(downIn)) {}

        void OnNext(const T& value) {
            if (previous.HasValue()) {
                // The pair copies the old element before it is overwritten, and the new one is
                // stored before delivery, so `previous` is already up to date when downstream
                // runs.
                Pair<T> pair{previous.Get(), value};
                previous.Get() = value;
                this->down.OnNext(pair);
            } else {
                previous.Set(value);
            }
        }
    };

    S source;
};

} // namespace Platform::Rx::Ops
