#pragma once

#include "platform/rx/SubscriptionState.h"

#include <concepts>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace Platform::Rx {

namespace Detail {

// Stands for a handler the subscriber did not give.
struct NoHandler {};

template <class F, class T>
concept NextHandler = std::invocable<F&, const T&> || std::invocable<F&>;
template <class F>
concept ErrorHandler = std::invocable<F&, std::exception_ptr>;
template <class F>
concept CompletedHandler = std::invocable<F&> && !ErrorHandler<F>;

// The observer at the end of a chain. It owns the subscription state, delivers nothing once the
// state is disposed, delivers exactly one terminal event, then runs the teardown. Without an
// error handler the error is rethrown to whoever delivered it (after the teardown).
template <class T, class N, class E, class C>
class LambdaSink {
public:
    LambdaSink(SubscriptionStatePtr stateIn, N onNextIn, E onErrorIn, C onCompletedIn)
        : state(std::move(stateIn)), onNext(std::move(onNextIn)), onError(std::move(onErrorIn)),
          onCompleted(std::move(onCompletedIn)) {}

    void OnNext(const T& value) {
        if (!state->IsDisposed()) {
            OnNextUnchecked(value);
        }
    }

    // For a source that has just asked the state itself (a subject's delivery).
    void OnNextUnchecked(const T& value) {
        if constexpr (std::invocable<N&, const T&>) {
            onNext(value);
        } else if constexpr (!std::same_as<N, NoHandler>) {
            onNext();
        }
    }

    void OnError(std::exception_ptr error) {
        if (!state->TryTerminate()) {
            return;
        }
        if constexpr (std::same_as<E, NoHandler>) {
            state->RunTeardown();
            std::rethrow_exception(std::move(error));
        } else {
            try {
                onError(std::move(error));
            } catch (...) {
                state->RunTeardown();
                throw;
            }
            state->RunTeardown();
        }
    }

    void OnCompleted() {
        if (!state->TryTerminate()) {
            return;
        }
        if constexpr (!std::same_as<C, NoHandler>) {
            try {
                onCompleted();
            } catch (...) {
                state->RunTeardown();
                throw;
            }
        }
        state->RunTeardown();
    }

    bool IsDisposed() const noexcept { return state->IsDisposed(); }
    const SubscriptionStatePtr& State() const noexcept { return state; }

private:
    SubscriptionStatePtr state;
    [[no_unique_address]] N onNext;
    [[no_unique_address]] E onError;
    [[no_unique_address]] C onCompleted;
};

// Base of the operator observers that pass errors, completion and the subscription through.
template <class O>
struct Forwarding {
    O down;

    explicit Forwarding(O&& downIn) : down(std::move(downIn)) {}
    void OnError(std::exception_ptr error) { down.OnError(std::move(error)); }
    void OnCompleted() { down.OnCompleted(); }
    bool IsDisposed() const noexcept { return down.IsDisposed(); }
    const SubscriptionStatePtr& State() const noexcept { return down.State(); }
};

// Holds at most one value. Unlike std::optional it starts value-initialised when it can, so
// moving an empty one never copies indeterminate bytes (and never trips -Wuninitialized).
template <class T>
class Slot {
public:
    bool HasValue() const noexcept { return has; }
    T& Get() noexcept { return value; }
    void Set(const T& next) {
        value = next;
        has = true;
    }

private:
    T value{};
    bool has = false;
};

template <class T>
requires(!std::is_default_constructible_v<T>) class Slot<T> {
public:
    bool HasValue() const noexcept { return value.has_value(); }
    T& Get() noexcept { return *value; }
    void Set(const T& next) { value.emplace(next); }

private:
    std::optional<T> value;
};

// Runs a user function; a throw becomes OnError downstream and the call reports false.
template <class O, class F>
bool Guarded(O& down, F&& body) {
    try {
        body();
        return true;
    } catch (...) {
        down.OnError(std::current_exception());
        return false;
    }
}

} // namespace Detail

} // namespace Platform::Rx
