/*
 * Registers frame callbacks with the current engine and hands back disposables that take them out
 * again.
 */
#include "platform/engine/Frames.h"

#include "platform/engine/Engine.h"

#include <stdexcept>

namespace Platform::Runtime {

namespace FramesDetail {

bool HasEngine() {
    return Engine::CurrentOrNull() != nullptr;
}

Rx::Disposable AddFrameCallback(std::function<void()> callback, StopStream stop) {
    Engine& engine = Engine::Current();
    FrameServiceId id = engine.AddFrameStream(std::move(callback), stop);
    // Captures the engine's link and the id rather than the engine itself. RemoveFrameCallback
    // runs on the main thread: at once when disposed there, otherwise through Post.
    return Rx::Disposable::Create([link = engine.Link(), id] {
        link->With([id](Engine& e) {
            if (e.IsMainThread()) {
                e.RemoveFrameCallback(id);
            } else {
                e.Post([&e, id] { e.RemoveFrameCallback(id); });
            }
        });
    });
}

std::exception_ptr MissingEngine() {
    return std::make_exception_ptr(std::logic_error("Frames::EveryUpdate needs an Engine."));
}

} // namespace FramesDetail

Rx::Observable<long long> Frames::EveryUpdate() {
    // The return type erases the typed source here.
    return EveryUpdateTyped();
}

} // namespace Platform::Runtime
