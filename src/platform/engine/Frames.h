#pragma once

#include "platform/rx/Observable.h"

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace Platform::Runtime {

namespace FramesDetail {
bool HasEngine();
// Adds a step-7 callback to the current engine (there must be one); the result removes it and is
// safe to dispose from any thread.
Rx::Disposable AddFrameCallback(std::function<void()> callback);
std::exception_ptr MissingEngine();

// The chain observer lives inside the engine's callback: one allocation, and a frame reaches the
// chain without another indirection. The engine keeps a callback removed during the step alive
// until the step ends, so disposing during delivery never frees the observer under its own call.
template <class O>
class FrameTick {
public:
    explicit FrameTick(O observerIn) : observer(std::move(observerIn)) {}
    void operator()() {
        const long long frame = count++;
        if (!observer.IsDisposed()) {
            observer.OnNext(frame);
        }
    }

private:
    // First, beside the observer's hot fields, so a frame touches as few cache lines as it can.
    long long count = 0;
    O observer;
};

} // namespace FramesDetail

// The per-frame stream as a typed source: a chain built on it keeps its observers unerased, so a
// frame costs one engine callback and the chain's own inlined calls.
class EveryUpdateObservable : public Rx::ObservableBase<long long, EveryUpdateObservable> {
public:
    template <class O>
    void SubscribeCore(O observer) const {
        if (observer.IsDisposed()) {
            return;
        }
        if (!FramesDetail::HasEngine()) {
            // Like a created stream: the failure ends the stream and is not raised again.
            try {
                observer.OnError(FramesDetail::MissingEngine());
            } catch (...) {
                observer.OnError(std::current_exception());
            }
            return;
        }
        static_assert(std::is_copy_constructible_v<O>,
                      "the engine keeps frame callbacks in std::function: handlers must be copyable");
        auto state = observer.State();
        state->Add(FramesDetail::AddFrameCallback(FramesDetail::FrameTick<O>(std::move(observer))));
    }
};

class Frames {
public:
    // Emits 0, 1, 2... once per frame in the per-frame step (7) while subscribed: first in the
    // first such step after subscribing (the same frame when subscribed before step 7). Never
    // completes. Subscribe on the main thread with an engine present (else the stream fails with
    // std::logic_error); disposal is safe from any thread.
    static Rx::Observable<long long> EveryUpdate();
    // The same stream, typed, for chains that stay inlined up to their own erasure.
    static EveryUpdateObservable EveryUpdateTyped() { return EveryUpdateObservable(); }
};

} // namespace Platform::Runtime
