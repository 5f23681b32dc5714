/*
 * Taps a stream with up to three callbacks without changing its elements. Each subscription copies
 * the callbacks into a link that sits between source and observer and shares the observer's state,
 * so disposal is seen on both sides. A callback runs before its event is forwarded, and if it
 * throws, that event is replaced by the exception.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

namespace Platform::Rx::Ops {

// Runs side effects before passing each event on. A throwing onNext turns into the stream's error.
template <class S, class N, class E, class C>
class DoObservable : public ObservableBase<ValueOf<S>, DoObservable<S, N, E, C>> {
public:
    DoObservable(S sourceIn, N onNextIn, E onErrorIn, C onCompletedIn)
        : source(std::move(sourceIn)), onNext(std::move(onNextIn)), onError(std::move(onErrorIn)),
          onCompleted(std::move(onCompletedIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        source.SubscribeCore(Link<O>(onNext, onError, onCompleted, std::move(observer)));
    }

private:
    template <class O>
    struct Link {
        // Callables without data members, such as captureless lambdas, need not add to the size of
        // the link.
        [[no_unique_address]] N onNext;
        [[no_unique_address]] E onError;
        [[no_unique_address]] C onCompleted;
        O down;

        Link(N n, E e, C c, O&& downIn)
            : onNext(std::move(n)), onError(std::move(e)), onCompleted(std::move(c)),
              down(std::move(downIn)) {}

        void OnNext(const ValueOf<S>& value) {
            // An absent callback is recognized by its type, so the call and its guard vanish at
            // compile time.
            if constexpr (!std::same_as<N, Detail::NoHandler>) {
                if (!Detail::Guarded(down, [&] { onNext(value); })) {
                    return;
                }
            }
            down.OnNext(value);
        }
        void OnError(std::exception_ptr error) {
            if constexpr (!std::same_as<E, Detail::NoHandler>) {
                // Handled by hand because an error is already on its way: the callback's exception
                // takes the place of the original, and downstream gets one error, not two.
                try {
                    onError(error);
                } catch (...) {
                    down.OnError(std::current_exception());
                    return;
                }
            }
            down.OnError(std::move(error));
        }
        void OnCompleted() {
            if constexpr (!std::same_as<C, Detail::NoHandler>) {
                // When the callback throws, the stream ends with that error and the completion is
                // not sent.
                if (!Detail::Guarded(down, [&] { onCompleted(); })) {
                    return;
                }
            }
            down.OnCompleted();
        }
        bool IsDisposed() const noexcept { return down.IsDisposed(); }
        const SubscriptionStatePtr& State() const noexcept { return down.State(); }
    };

    S source;
    [[no_unique_address]] N onNext;
    [[no_unique_address]] E onError;
    [[no_unique_address]] C onCompleted;
};

} // namespace Platform::Rx::Ops
