#pragma once

#include "platform/rx/Disposable.h"
#include "platform/rx/Observer.h"
#include "platform/rx/Sink.h"
#include "platform/rx/SubscriptionState.h"
#include "platform/rx/Unit.h"

#include <concepts>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Platform::Rx {

class IScheduler;
template <class T>
class Observable;
template <class T>
class ConnectableObservable;

// The statically typed operators. Each is an observable of its own type, so a chain like
// `source.Select(f).Where(p)` is inlined; it is erased only when converted to Observable<T>.
namespace Ops {
template <class S, class F>
class SelectObservable;
template <class S, class F>
class SelectManyObservable;
template <class S, class P>
class WhereObservable;
template <class S, class A, class F>
class ScanObservable;
template <class S, class F>
class ScanFirstObservable;
template <class S, class P>
class TakeWhileObservable;
template <class S>
class TakeObservable;
template <class S>
class SkipObservable;
template <class S1, class S2>
class ConcatObservable;
template <class S>
class StartWithObservable;
template <class S>
class RepeatObservable;
template <class S, class N, class E, class C>
class DoObservable;
template <class S>
class PairwiseObservable;
template <class S1, class S2, class F>
class ZipObservable;
template <class S, class H>
class CatchObservable;
template <class S>
class DefaultIfEmptyObservable;
template <class S>
class ObserveOnObservable;
template <class S>
class SubscribeOnObservable;
template <class S, class P>
class FirstObservable;
} // namespace Ops

// Marks the observable types (typed and erased) for the operator templates.
template <class S>
concept AnyObservable = requires {
    typename std::remove_cvref_t<S>::ValueType;
    requires std::remove_cvref_t<S>::IsObservable;
};

template <class S>
using ValueOf = typename std::remove_cvref_t<S>::ValueType;

namespace Detail {
struct AnyValue {
    template <class T>
    constexpr bool operator()(const T&) const noexcept {
        return true;
    }
};
} // namespace Detail

// The operators and Subscribe of every observable (CRTP). Derived provides
// `template <class O> void SubscribeCore(O observer) const` for chain observers.
template <class T, class Derived>
class ObservableBase {
public:
    using ValueType = T;
    static constexpr bool IsObservable = true;

    // ---- Subscribe: returns the subscription; disposing it stops delivery at once. ----
    // Without an error handler, an error is rethrown (std::rethrow_exception) on the thread and
    // out of the call that delivered it: Subscribe() itself for a synchronous source,
    // Subject::OnError, or a scheduler's action.
    Disposable Subscribe() const {
        return SubscribeWith(Detail::NoHandler{}, Detail::NoHandler{}, Detail::NoHandler{});
    }

    // onNext(const T&), or onNext() for signals.
    template <Detail::NextHandler<T> N>
    Disposable Subscribe(N onNext) const {
        return SubscribeWith(std::move(onNext), Detail::NoHandler{}, Detail::NoHandler{});
    }

    // Second handler: onError(std::exception_ptr) or onCompleted().
    template <Detail::NextHandler<T> N, class X>
    requires Detail::ErrorHandler<X> || Detail::CompletedHandler<X> Disposable Subscribe(N onNext, X second)
    const {
        if constexpr (Detail::ErrorHandler<X>) {
            return SubscribeWith(std::move(onNext), std::move(second), Detail::NoHandler{});
        } else {
            return SubscribeWith(std::move(onNext), Detail::NoHandler{}, std::move(second));
        }
    }

    template <Detail::NextHandler<T> N, Detail::ErrorHandler E, std::invocable C>
    Disposable Subscribe(N onNext, E onError, C onCompleted) const {
        return SubscribeWith(std::move(onNext), std::move(onError), std::move(onCompleted));
    }

    // Feeds another observer, e.g. a subject (kept by copy: subjects are shared handles).
    template <ObserverLike<T> O>
    requires(!Detail::NextHandler<O, T>) Disposable Subscribe(O observer)
    const {
        auto shared = std::make_shared<O>(std::move(observer));
        return SubscribeWith([shared](const T& value) { shared->OnNext(value); },
                             [shared](std::exception_ptr error) { shared->OnError(std::move(error)); },
                             [shared] { shared->OnCompleted(); });
    }

    Disposable Subscribe(std::shared_ptr<IObserver<T>> observer) const {
        return SubscribeWith([observer](const T& value) { observer->OnNext(value); },
                             [observer](std::exception_ptr error) { observer->OnError(std::move(error)); },
                             [observer] { observer->OnCompleted(); });
    }

    // ---- Operators ----
    template <class F>
    auto Select(F selector) const {
        return Ops::SelectObservable<Derived, F>(Self(), std::move(selector));
    }

    // selector(value) returns an observable; its elements are merged.
    template <class F>
    auto SelectMany(F selector) const {
        return Ops::SelectManyObservable<Derived, F>(Self(), std::move(selector));
    }

    // collection(value) returns an observable of U; emits resultSelector(value, u).
    template <class F, class R>
    auto SelectMany(F collection, R resultSelector) const {
        return SelectMany([collection = std::move(collection),
                           resultSelector = std::move(resultSelector)](const T& value) mutable {
            return collection(value).Select(
                [value, resultSelector](const auto& inner) mutable { return resultSelector(value, inner); });
        });
    }

    template <class P>
    auto Where(P predicate) const {
        return Ops::WhereObservable<Derived, P>(Self(), std::move(predicate));
    }

    // Without a seed the first element is the first accumulator (and is emitted as it is).
    template <class F>
    auto Scan(F accumulator) const {
        return Ops::ScanFirstObservable<Derived, F>(Self(), std::move(accumulator));
    }

    template <class A, class F>
    auto Scan(A seed, F accumulator) const {
        return Ops::ScanObservable<Derived, A, F>(Self(), std::move(seed), std::move(accumulator));
    }

    template <class P>
    auto TakeWhile(P predicate) const {
        return Ops::TakeWhileObservable<Derived, P>(Self(), std::move(predicate));
    }

    auto Take(std::size_t count) const { return Ops::TakeObservable<Derived>(Self(), count); }
    auto Skip(std::size_t count) const { return Ops::SkipObservable<Derived>(Self(), count); }

    template <AnyObservable S>
    auto Concat(S next) const {
        return Ops::ConcatObservable<Derived, std::remove_cvref_t<S>>(Self(), std::move(next));
    }

    template <class... V>
    auto StartWith(V&&... values) const {
        return Ops::StartWithObservable<Derived>(Self(), {T(std::forward<V>(values))...});
    }

    // Resubscribes after each completion: forever, or `count` subscriptions in all.
    auto Repeat() const { return Ops::RepeatObservable<Derived>(Self(), std::nullopt); }
    auto Repeat(std::size_t count) const { return Ops::RepeatObservable<Derived>(Self(), count); }

    template <class N>
    auto Do(N onNext) const {
        return Ops::DoObservable<Derived, N, Detail::NoHandler, Detail::NoHandler>(Self(), std::move(onNext),
                                                                                   {}, {});
    }
    template <class N, class E>
    auto Do(N onNext, E onError) const {
        return Ops::DoObservable<Derived, N, E, Detail::NoHandler>(Self(), std::move(onNext),
                                                                   std::move(onError), {});
    }
    template <class N, class E, class C>
    auto Do(N onNext, E onError, C onCompleted) const {
        return Ops::DoObservable<Derived, N, E, C>(Self(), std::move(onNext), std::move(onError),
                                                   std::move(onCompleted));
    }
    template <class E>
    auto DoOnError(E onError) const {
        return Ops::DoObservable<Derived, Detail::NoHandler, E, Detail::NoHandler>(Self(), {},
                                                                                   std::move(onError), {});
    }
    template <class C>
    auto DoOnCompleted(C onCompleted) const {
        return Ops::DoObservable<Derived, Detail::NoHandler, Detail::NoHandler, C>(Self(), {}, {},
                                                                                   std::move(onCompleted));
    }

    // Emits Pair<T>{Previous, Current} from the second element on.
    auto Pairwise() const { return Ops::PairwiseObservable<Derived>(Self()); }

    template <AnyObservable S, class F>
    auto Zip(S other, F selector) const {
        return Ops::ZipObservable<Derived, std::remove_cvref_t<S>, F>(Self(), std::move(other),
                                                                      std::move(selector));
    }
    // Emits std::tuple<T, U>.
    template <AnyObservable S>
    auto Zip(S other) const {
        return Zip(std::move(other),
                   [](const T& a, const ValueOf<S>& b) { return std::tuple<T, ValueOf<S>>(a, b); });
    }

    // handler(std::exception_ptr) -> observable of T; or handler(const E&) for one exception type
    // (other errors pass on).
    template <class H>
    auto Catch(H handler) const {
        return Ops::CatchObservable<Derived, H>(Self(), std::move(handler));
    }

    auto DefaultIfEmpty(T value = T{}) const {
        return Ops::DefaultIfEmptyObservable<Derived>(Self(), std::move(value));
    }

    // Delivers every event through the scheduler, in order.
    auto ObserveOn(std::shared_ptr<IScheduler> scheduler) const {
        return Ops::ObserveOnObservable<Derived>(Self(), std::move(scheduler));
    }
    // Subscribes (and disposes) the source through the scheduler.
    auto SubscribeOn(std::shared_ptr<IScheduler> scheduler) const {
        return Ops::SubscribeOnObservable<Derived>(Self(), std::move(scheduler));
    }

    // The first element (matching the predicate), then completion; EmptySequenceError if none.
    auto First() const { return Ops::FirstObservable<Derived, Detail::AnyValue>(Self(), {}); }
    template <class P>
    auto First(P predicate) const {
        return Ops::FirstObservable<Derived, P>(Self(), std::move(predicate));
    }

    auto AsUnit() const {
        return Select([](const T&) { return Unit{}; });
    }

    Observable<T> AsObservable() const { return Observable<T>(Self()); }

    // One shared subscription to this source, started by Connect().
    ConnectableObservable<T> Publish() const { return ConnectableObservable<T>(AsObservable()); }
    // Publish().RefCount(): connected while it has subscribers.
    Observable<T> Share() const { return Publish().RefCount(); }

protected:
    ObservableBase() = default;

private:
    const Derived& Self() const noexcept { return static_cast<const Derived&>(*this); }

    template <class N, class E, class C>
    Disposable SubscribeWith(N onNext, E onError, C onCompleted) const {
        auto state = SubscriptionState::Make();
        Self().SubscribeCore(Detail::LambdaSink<T, N, E, C>(state, std::move(onNext), std::move(onError),
                                                            std::move(onCompleted)));
        return Disposable(std::move(state));
    }
};

} // namespace Platform::Rx
