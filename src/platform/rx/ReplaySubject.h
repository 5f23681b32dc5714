#pragma once

#include "platform/rx/ReplayCore.h"

namespace Platform::Rx {

// A subject that also hands its past elements (all of them, or the last `capacity`) and its
// terminal event to later subscribers. Copies share one subject.
//
// Threads: publication may run on one thread while others subscribe or dispose: every element
// reaches every subscriber exactly once and in order (replayed or live, never both, never
// neither). Publication itself must not run on two threads at once. A re-entrant publication
// from inside a delivery is queued and delivered to that subscriber after the current element.
// `ReplaySubject<T>(1)` is the latest-value subject (e.g. a "ready" signal).
template <class T>
class ReplaySubject : public ObservableBase<T, ReplaySubject<T>> {
public:
    static constexpr std::size_t Unbounded = Detail::ReplayCore<T>::Unbounded;

    explicit ReplaySubject(std::size_t capacity = Unbounded)
        : core(std::make_shared<Detail::ReplayCore<T>>(capacity)) {}

    void OnNext(const T& value) const { core->OnNext(value); }
    void OnError(std::exception_ptr error) const { core->OnError(std::move(error)); }
    void OnCompleted() const { core->OnCompleted(); }
    bool HasObservers() const { return core->HasObservers(); }

    template <class O>
    void SubscribeCore(O observer) const {
        core->Subscribe(std::move(observer), core);
    }

private:
    std::shared_ptr<Detail::ReplayCore<T>> core;
};

} // namespace Platform::Rx
