/*
 * Keeps a running result per subscription and emits it after every element. Both variants store
 * the accumulator's last result in their link and call the accumulator under a guard, so an
 * exception from it becomes the stream's error. They differ in the start: one begins from a copy
 * of the seed, the other from the first element, which also fixes the result type to the element
 * type.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

#include <optional>

namespace Platform::Rx::Ops {

// Emits every accumulator value: accumulator(acc, value), starting from the seed.
template <class S, class A, class F>
class ScanObservable : public ObservableBase<A, ScanObservable<S, A, F>> {
public:
    ScanObservable(S sourceIn, A seedIn, F accumulatorIn)
        : source(std::move(sourceIn)), seed(std::move(seedIn)), accumulator(std::move(accumulatorIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        source.SubscribeCore(Link<O>(seed, accumulator, std::move(observer)));
    }

private:
    template <class O>
    struct Link : Detail::Forwarding<O> {
        // Copied from the seed for each subscription, so a later subscriber starts afresh.
        A current;
        F accumulator;
        Link(A seed, F accumulatorIn, O&& downIn)
            : Detail::Forwarding<O>(std::move(downIn)), current(std::move(seed)),
              accumulator(std::move(accumulatorIn)) {}

        void OnNext(const ValueOf<S>& value) {
            // The seed itself is not emitted: with seed 10 and addition, 1 and 2 give 11 and 13.
            // When the accumulator throws, nothing is emitted for that element.
            if (Detail::Guarded(this->down, [&] { current = accumulator(current, value); })) {
                this->down.OnNext(current);
            }
        }
    };

    S source;
    A seed;
    F accumulator;
};

// Without a seed: the first element starts the accumulator and is emitted unchanged.
template <class S, class F>
class ScanFirstObservable : public ObservableBase<ValueOf<S>, ScanFirstObservable<S, F>> {
public:
    using T = ValueOf<S>;

    ScanFirstObservable(S sourceIn, F accumulatorIn)
        : source(std::move(sourceIn)), accumulator(std::move(accumulatorIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        source.SubscribeCore(Link<O>(accumulator, std::move(observer)));
    }

private:
    template <class O>
    struct Link : Detail::Forwarding<O> {
        Detail::Slot<T> current;
        F accumulator;
        Link(F accumulatorIn, O&& downIn)
            : Detail::Forwarding<O>(std::move(downIn)), accumulator(std::move(accumulatorIn)) {}

        void OnNext(const T& value) {
            // With addition, 1, 2, 3 gives 1, 3, 6; the accumulator is first called for the second
            // element.
            if (!current.HasValue()) {
                current.Set(value);
            } else if (!Detail::Guarded(this->down,
                                        [&] { current.Get() = accumulator(current.Get(), value); })) {
                return;
            }
            this->down.OnNext(current.Get());
        }
    };

    S source;
    F accumulator;
};

} // namespace Platform::Rx::Ops
