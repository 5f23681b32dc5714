/*
 * Hands a subscription over from a failing source to a replacement stream. Subscribing gives the
 * source a child state of its own, so the source can be ended while the downstream observer stays
 * usable for the fallback. Elements and completion pass through; an error ends the child, takes
 * the observer out of the link and subscribes it to what the handler returned. The fallback then
 * talks to that observer directly, so its own errors do not come back to this handler.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

#include <optional>

namespace Platform::Rx::Ops {

namespace CatchDetail {
// Reads the parameter type off a handler's call operator, without const and reference, so `const
// E&` gives E. The two specializations cover const and mutable lambdas.
template <class M>
struct HandlerArgument;
template <class C, class R, class A>
struct HandlerArgument<R (C::*)(A) const> {
    using Type = std::remove_cvref_t<A>;
};
template <class C, class R, class A>
struct HandlerArgument<R (C::*)(A)> {
    using Type = std::remove_cvref_t<A>;
};

template <class H>
struct CatchTraits {
    // Tested first because a generic lambda also accepts std::exception_ptr but has no single
    // operator() whose address could be taken below.
    static constexpr bool AnyError = std::invocable<H&, std::exception_ptr>;
    using Exception = typename decltype([] {
        if constexpr (AnyError) {
            return std::type_identity<std::exception_ptr>{};
        } else {
            return std::type_identity<typename HandlerArgument<decltype(&H::operator())>::Type>{};
        }
    }())::type;
    using Fallback = std::remove_cvref_t<std::invoke_result_t<H&, const Exception&>>;
};
} // namespace CatchDetail

// On error, continues with the observable the handler returns. A handler taking `const E&`
// handles only errors of type E (others pass on); one taking std::exception_ptr handles all.
template <class S, class H>
class CatchObservable : public ObservableBase<ValueOf<S>, CatchObservable<S, H>> {
    using Traits = CatchDetail::CatchTraits<H>;
    using Fallback = typename Traits::Fallback;
    static_assert(AnyObservable<Fallback> && std::same_as<ValueOf<Fallback>, ValueOf<S>>,
                  "the Catch handler must return an observable of the same element type");

public:
    CatchObservable(S sourceIn, H handlerIn) : source(std::move(sourceIn)), handler(std::move(handlerIn)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        auto child = observer.State()->CreateChild();
        source.SubscribeCore(Link<O>(handler, std::move(child), std::move(observer)));
    }

private:
    template <class O>
    struct Link {
        H handler;
        SubscriptionStatePtr child;
        std::optional<O> down;

        Link(H handlerIn, SubscriptionStatePtr childIn, O&& downIn)
            : handler(std::move(handlerIn)), child(std::move(childIn)), down(std::move(downIn)) {}

        void OnNext(const ValueOf<S>& value) {
            if (down && !child->IsDisposed()) {
                down->OnNext(value);
            }
        }
        void OnCompleted() {
            if (!down || !child->TryTerminate()) {
                return;
            }
            child->RunTeardown();
            down->OnCompleted();
        }
        void OnError(std::exception_ptr error) {
            if (!down || !child->TryTerminate()) {
                return;
            }
            // The observer moves to a local before the teardown and the handler call, and the
            // emptied `down` makes the link ignore later events.
            O observer = std::move(*down);
            down.reset();
            child->RunTeardown();
            std::optional<Fallback> fallback;
            try {
                if constexpr (Traits::AnyError) {
                    fallback.emplace(handler(error));
                } else {
                    // Rethrowing is how the error is matched by type, so classes derived from
                    // Exception match too. An error that does not match, or one the handler
                    // throws, leaves this inner block and reaches the outer catch.
                    try {
                        std::rethrow_exception(error);
                    } catch (const typename Traits::Exception& e) {
                        fallback.emplace(handler(e));
                    }
                }
            } catch (...) {
                // Not ours, or the handler failed: that error ends the stream.
                observer.OnError(std::current_exception());
                return;
            }
            if (!observer.IsDisposed()) {
                fallback->SubscribeCore(std::move(observer));
            }
        }
        bool IsDisposed() const noexcept { return child->IsDisposed(); }
        const SubscriptionStatePtr& State() const noexcept { return child; }
    };

    S source;
    H handler;
};

} // namespace Platform::Rx::Ops
