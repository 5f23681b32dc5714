#pragma once

#include "platform/rx/SubscriptionState.h"

#include <concepts>
#include <exception>
#include <memory>
#include <utility>

namespace Platform::Rx {

// Receives a stream: elements, then at most one OnError or OnCompleted.
template <class T>
class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void OnNext(const T& value) = 0;
    virtual void OnError(std::exception_ptr error) = 0;
    virtual void OnCompleted() = 0;
};

// Anything with the three observer calls, e.g. a Subject: `source.Subscribe(subject)`.
template <class O, class T>
concept ObserverLike = requires(O& observer, const T& value, std::exception_ptr error) {
    observer.OnNext(value);
    observer.OnError(error);
    observer.OnCompleted();
};

// An observer inside an operator chain: it also knows its subscription.
template <class O, class T>
concept ChainObserver = ObserverLike<O, T> && requires(const O& observer) {
    { observer.IsDisposed() } -> std::convertible_to<bool>;
    { observer.State() } -> std::convertible_to<const SubscriptionStatePtr&>;
};

namespace Detail {

template <class T, class O>
class ObserverHolder final : public IObserver<T> {
public:
    explicit ObserverHolder(O observerIn) : observer(std::move(observerIn)) {}
    void OnNext(const T& value) override { observer.OnNext(value); }
    void OnError(std::exception_ptr error) override { observer.OnError(std::move(error)); }
    void OnCompleted() override { observer.OnCompleted(); }
    const SubscriptionStatePtr& State() const noexcept { return observer.State(); }

private:
    O observer;
};

} // namespace Detail

// The type-erased observer handed to Create's subscribe function and across Observable<T>.
// Copies share one observer. Calls after completion, error or disposal are ignored, so it is
// safe to keep and call from a callback that outlives the subscription.
template <class T>
class Observer {
public:
    Observer(std::shared_ptr<IObserver<T>> targetIn, SubscriptionStatePtr stateIn) noexcept
        : target(std::move(targetIn)), state(std::move(stateIn)) {}

    // Wraps a chain observer (one allocation).
    template <ChainObserver<T> O>
    requires(!std::same_as<std::remove_cvref_t<O>, Observer>) static Observer Wrap(O&& observer) {
        auto state = observer.State();
        return Observer(
            std::make_shared<Detail::ObserverHolder<T, std::remove_cvref_t<O>>>(std::forward<O>(observer)),
            std::move(state));
    }

    void OnNext(const T& value) const {
        if (!state->IsDisposed()) {
            target->OnNext(value);
        }
    }
    void OnError(std::exception_ptr error) const {
        if (!state->IsDisposed()) {
            target->OnError(std::move(error));
        }
    }
    void OnCompleted() const {
        if (!state->IsDisposed()) {
            target->OnCompleted();
        }
    }

    bool IsDisposed() const noexcept { return state->IsDisposed(); }
    const SubscriptionStatePtr& State() const noexcept { return state; }

private:
    std::shared_ptr<IObserver<T>> target;
    SubscriptionStatePtr state;
};

} // namespace Platform::Rx
