/*
 * Builds observables that make their own events instead of transforming another stream. The
 * functions at the end wrap their arguments in an Ops type, and nothing runs until SubscribeCore
 * is called on it. SubscribeCore is const and keeps its progress in locals, so one object can be
 * subscribed repeatedly and starts afresh each time. Apart from what Create's and Defer's
 * callables set up, events are delivered synchronously, before the subscribe call returns.
 */
#pragma once

#include "platform/rx/ObservableBase.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace Platform::Rx {

namespace Ops {

template <class T>
class ReturnObservable : public ObservableBase<T, ReturnObservable<T>> {
public:
    explicit ReturnObservable(T valueIn) : value(std::move(valueIn)) {}
    template <class O>
    void SubscribeCore(O observer) const {
        if (!observer.IsDisposed()) {
            observer.OnNext(value);
            observer.OnCompleted();
        }
    }

private:
    T value;
};

template <class T>
class EmptyObservable : public ObservableBase<T, EmptyObservable<T>> {
public:
    template <class O>
    void SubscribeCore(O observer) const {
        observer.OnCompleted();
    }
};

template <class T>
class NeverObservable : public ObservableBase<T, NeverObservable<T>> {
public:
    // The observer is dropped without a call, so the subscription gets no completion; only
    // disposal ends it.
    template <class O>
    void SubscribeCore(O) const {}
};

template <class T>
class ThrowObservable : public ObservableBase<T, ThrowObservable<T>> {
public:
    explicit ThrowObservable(std::exception_ptr errorIn) : error(std::move(errorIn)) {}
    template <class O>
    void SubscribeCore(O observer) const {
        observer.OnError(error);
    }

private:
    // Subscriptions share this one exception object, since copying an exception_ptr doesn't copy
    // the exception.
    std::exception_ptr error;
};

template <class T, class F>
class CreateObservable : public ObservableBase<T, CreateObservable<T, F>> {
public:
    explicit CreateObservable(F subscribeIn) : subscribe(std::move(subscribeIn)) {}
    template <class O>
    void SubscribeCore(O observer) const {
        // Gives subscribe one concrete type to work with, whatever chain observer arrives. An
        // Observer<T> is passed on as it is, which avoids wrapping it twice.
        auto erased = [&] {
            if constexpr (std::same_as<O, Observer<T>>) {
                return std::move(observer);
            } else {
                return Observer<T>::Wrap(std::move(observer));
            }
        }();
        // A throwing subscribe function fails the stream.
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<const F&, Observer<T>>>) {
                subscribe(erased);
            } else {
                // subscribe gets a copy of erased, so the original remains usable here for its
                // state and in the catch block for the error.
                erased.State()->Add(Disposable(subscribe(erased)));
            }
        } catch (...) {
            // Values sent before the throw stay delivered: a function that emits 1 and then throws
            // gives the subscriber 1, then the error.
            erased.OnError(std::current_exception());
        }
    }

private:
    F subscribe;
};

// Invoked as const F& because SubscribeCore is const, so a mutable lambda won't compile as a
// factory. A returned reference is stripped, and the source is then held by value.
template <class F>
using DeferResult = std::remove_cvref_t<std::invoke_result_t<const F&>>;

template <class F>
class DeferObservable : public ObservableBase<ValueOf<DeferResult<F>>, DeferObservable<F>> {
public:
    explicit DeferObservable(F factoryIn) : factory(std::move(factoryIn)) {}
    template <class O>
    void SubscribeCore(O observer) const {
        // The optional lets the source be built inside the try but subscribed outside it, so only
        // a failing factory is turned into OnError here. The source is destroyed when this method
        // returns, so its SubscribeCore must hand on whatever later events need.
        std::optional<DeferResult<F>> source;
        try {
            source.emplace(factory());
        } catch (...) {
            observer.OnError(std::current_exception());
            return;
        }
        source->SubscribeCore(std::move(observer));
    }

private:
    F factory;
};

template <class T>
class RangeObservable : public ObservableBase<T, RangeObservable<T>> {
public:
    RangeObservable(T startIn, std::size_t countIn) : start(startIn), count(countIn) {}
    template <class O>
    void SubscribeCore(O observer) const {
        T value = start;
        for (std::size_t i = 0; i < count; ++i, ++value) {
            // Checked before each element, so a subscriber that disposes in OnNext stops the loop.
            // Range(5, 3) delivers 5, 6, 7 and completes; a count of 0 completes at once.
            if (observer.IsDisposed()) {
                return;
            }
            observer.OnNext(value);
        }
        observer.OnCompleted();
    }

private:
    T start;
    std::size_t count;
};

} // namespace Ops

// One element, then completion.
template <class T>
auto Return(T value) {
    return Ops::ReturnObservable<std::decay_t<T>>(std::move(value));
}
// No argument reveals the element type, so the caller has to name it, as in Empty<int>().
template <class T>
auto Empty() {
    return Ops::EmptyObservable<T>();
}
template <class T>
auto Never() {
    return Ops::NeverObservable<T>();
}
template <class T>
auto Throw(std::exception_ptr error) {
    return Ops::ThrowObservable<T>(std::move(error));
}
// Leaves out exception_ptr because make_exception_ptr would wrap the pointer itself as a new
// exception, hiding the error it refers to.
template <class T, class E>
requires(!std::same_as<std::decay_t<E>, std::exception_ptr>) auto Throw(E error) {
    return Ops::ThrowObservable<T>(std::make_exception_ptr(std::move(error)));
}
// subscribe(Observer<T>) runs once per subscription and may return a Disposable that ends
// what it started (it is disposed with the subscription). The observer may be kept and called
// later from any thread; calls after completion, error or disposal are ignored.
template <class T, class F>
auto Create(F subscribe) {
    return Ops::CreateObservable<T, F>(std::move(subscribe));
}
// factory() builds a fresh observable for each subscription.
template <class F>
auto Defer(F factory) {
    return Ops::DeferObservable<F>(std::move(factory));
}
// start, start + 1, ... (count elements), then completion.
template <class T>
auto Range(T start, std::size_t count) {
    return Ops::RangeObservable<T>(start, count);
}

} // namespace Platform::Rx
