#pragma once

#include "platform/rx/Observable.h"
#include "platform/rx/ReplaySubject.h"
#include "platform/rx/Unit.h"
#include "reactive/Tuple.h"

#include <cstdint>
#include <utility>

namespace Tavrin::Base::Utils::RxUtils {

// Stream operators of the utility library.
class ObservableEx {
public:
    ObservableEx() = delete;

    // pipeline(source), so that a chain of stream transformations reads left to right.
    template <class S, class F>
    static auto Compose(S&& source, F&& pipeline) {
        return std::forward<F>(pipeline)(std::forward<S>(source));
    }

    // One Unit after `seconds` on the main-thread scheduler (scaled game clock), then completion.
    // Fires on the first frame at or after the due time, never synchronously (0: the next frame).
    // Throws std::invalid_argument for NaN and std::overflow_error for a delay out of range, at
    // the call.
    static Platform::Rx::Observable<Platform::Rx::Unit> Timer(float seconds);

    // The delay Timer waits: seconds to whole milliseconds, rounded half away from zero.
    static std::int64_t ToMilliseconds(float seconds);

    // Ignores the elements; without an error handler an error is raised the way the library
    // raises errors of such subscriptions.
    template <Platform::Rx::AnyObservable S, class C>
    static Platform::Rx::Disposable SubscribeToCompletion(const S& source, C onCompleted) {
        return source.Subscribe([](const Platform::Rx::ValueOf<S>&) {}, std::move(onCompleted));
    }

    // Subscribes the source once, now, into an unbounded replaying subject; every subscriber of
    // the result gets the whole history first. The source subscription is never disposed here.
    template <Platform::Rx::AnyObservable S>
    static Platform::Rx::Observable<Platform::Rx::ValueOf<S>> ToCold(const S& source) {
        Platform::Rx::ReplaySubject<Platform::Rx::ValueOf<S>> subject;
        source.Subscribe(subject);
        return subject.AsObservable();
    }

    // One source subscription shared while there are subscribers.
    template <Platform::Rx::AnyObservable S>
    static Platform::Rx::Observable<Platform::Rx::ValueOf<S>> ToHot(const S& source) {
        return source.Share();
    }

    // One source subscription from Connect() until the connection is disposed.
    template <Platform::Rx::AnyObservable S>
    static Platform::Rx::ConnectableObservable<Platform::Rx::ValueOf<S>> ToConnectableHot(const S& source) {
        return source.Publish();
    }

    // Calls action(item1, item2, ...) for every tuple, then passes the tuple on unchanged.
    template <Platform::Rx::AnyObservable S, class F>
    requires IsTuple<Platform::Rx::ValueOf<S>>::value static auto Do(const S& source, F action) {
        return source.Do([action = std::move(action)](const Platform::Rx::ValueOf<S>& tuple) mutable {
            ApplyTuple(action, tuple);
        });
    }
};

} // namespace Tavrin::Base::Utils::RxUtils
