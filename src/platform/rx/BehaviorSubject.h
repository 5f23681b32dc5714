#pragma once

#include "platform/rx/ReplayCore.h"

#include <stdexcept>

namespace Platform::Rx {

// A latest-value subject with a starting value: each subscriber first gets the current value,
// then every later one; a subscriber arriving after the end gets only the completion or error. Same thread
// guarantees as ReplaySubject (exactly one delivery per publication per subscriber, also when publishing and
// subscribing race). Copies share one subject.
template <class T>
class BehaviorSubject : public ObservableBase<T, BehaviorSubject<T>> {
public:
    explicit BehaviorSubject(T initial) : core(std::make_shared<Detail::ReplayCore<T>>(1, false)) {
        core->OnNext(initial);
    }

    void OnNext(const T& value) const { core->OnNext(value); }
    void OnError(std::exception_ptr error) const { core->OnError(std::move(error)); }
    void OnCompleted() const { core->OnCompleted(); }
    bool HasObservers() const { return core->HasObservers(); }

    // The latest value; rethrows the stream's error if it failed.
    T Value() const {
        if (auto error = core->Error()) {
            std::rethrow_exception(error);
        }
        return *core->Latest();
    }

    template <class O>
    void SubscribeCore(O observer) const {
        core->Subscribe(std::move(observer), core);
    }

private:
    std::shared_ptr<Detail::ReplayCore<T>> core;
};

} // namespace Platform::Rx
