/*
 * Starts a routine on the current engine and wraps its id in a handle whose disposal stops it.
 */
#include "platform/engine/ObservableRoutine.h"

#include "platform/engine/Engine.h"

#include <stdexcept>

namespace Platform::Runtime::ObservableRoutineDetail {

std::exception_ptr MissingEngine() {
    return std::make_exception_ptr(std::logic_error("FromCoroutine needs an Engine."));
}

Rx::Disposable StartRoutine(Routine routine, const std::function<void()>& onMissing) {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) {
        onMissing();
        return Rx::Disposable::Empty();
    }
    RoutineId id = engine->StartRoutine(std::move(routine));
    return Rx::Disposable::Create([link = engine->Link(), id] {
        link->With([id](Engine& e) {
            if (e.IsMainThread()) {
                e.StopRoutine(id);
            } else {
                // Off the main thread the stop is only posted, so the routine may still be resumed
                // before the engine handles it.
                e.Post([&e, id] { e.StopRoutine(id); });
            }
        });
    });
}

} // namespace Platform::Runtime::ObservableRoutineDetail
