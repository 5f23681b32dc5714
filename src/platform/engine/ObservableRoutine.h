#pragma once

#include "platform/engine/Routine.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Unit.h"

#include <functional>

namespace Platform::Runtime {

namespace ObservableRoutineDetail {
// Starts the routine on the current engine (owned by nobody); the result stops it. Without an
// engine, fails the observer through onMissing.
Rx::Disposable StartRoutine(Routine routine, const std::function<void()>& onMissing);
std::exception_ptr MissingEngine();
} // namespace ObservableRoutineDetail

// A stream made from a routine, started on subscription (it runs at once up to its first
// suspension) and resumed by the engine once per frame. Emits one Unit and completes when the
// routine ends, fails with what it throws; disposing stops the routine. Each subscription runs
// its own routine. Main thread.
inline Rx::Observable<Rx::Unit> FromCoroutine(std::function<Routine()> factory) {
    return Rx::Create<Rx::Unit>([factory](Rx::Observer<Rx::Unit> observer) -> Rx::Disposable {
        auto body = [](std::function<Routine()> make, Rx::Observer<Rx::Unit> o) -> Routine {
            std::exception_ptr error;
            try {
                co_await make();
            } catch (...) {
                error = std::current_exception();
            }
            if (error) {
                o.OnError(error);
            } else {
                o.OnNext(Rx::Unit{});
                o.OnCompleted();
            }
        };
        return ObservableRoutineDetail::StartRoutine(body(factory, observer), [observer] {
            observer.OnError(ObservableRoutineDetail::MissingEngine());
        });
    });
}

// A stream whose routine publishes through the observer it is given (and completes it when it
// wants); an exception escaping the routine fails the stream. Disposing stops the routine.
template <class T>
Rx::Observable<T> FromCoroutine(std::function<Routine(Rx::Observer<T>)> factory) {
    return Rx::Create<T>([factory](Rx::Observer<T> observer) -> Rx::Disposable {
        auto body = [](std::function<Routine(Rx::Observer<T>)> make, Rx::Observer<T> o) -> Routine {
            std::exception_ptr error;
            try {
                co_await make(o);
            } catch (...) {
                error = std::current_exception();
            }
            if (error) {
                o.OnError(error);
            }
        };
        return ObservableRoutineDetail::StartRoutine(body(factory, observer), [observer] {
            observer.OnError(ObservableRoutineDetail::MissingEngine());
        });
    });
}

} // namespace Platform::Runtime
