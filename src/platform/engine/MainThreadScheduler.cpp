/*
 * Adapts the engine's timers and clock to the rx scheduler interface, reaching the engine through
 * a shared link for each query, start and cancel.
 */
#include "platform/engine/MainThreadScheduler.h"

#include "platform/engine/Engine.h"

namespace Platform::Runtime {

MainThreadScheduler::MainThreadScheduler(std::shared_ptr<EngineLink> link_) : link(std::move(link_)) {}

double MainThreadScheduler::Now() const {
    double now = 0.0;
    link->With([&](Engine& engine) { now = engine.Clock().TimeAnyThread(); });
    return now;
}

bool MainThreadScheduler::IsOnMainThread() const {
    bool onMainThread = false;
    link->With([&](Engine& engine) { onMainThread = engine.IsMainThread(); });
    return onMainThread;
}

Rx::Disposable MainThreadScheduler::Schedule(Action action) {
    return Schedule(0.0, std::move(action));
}

Rx::Disposable MainThreadScheduler::Schedule(double delaySeconds, Action action) {
    TimerId id;
    // With returns false when the callback did not run; id is then unset and must not reach a
    // handle.
    if (!link->With(
            [&](Engine& engine) { id = engine.ScheduleOnMainThread(delaySeconds, std::move(action)); })) {
        return Rx::Disposable::Empty();
    }
    // The handle holds its own copy of the link, so it may outlive this scheduler.
    return Rx::Disposable::Create(
        [link = link, id] { link->With([id](Engine& engine) { engine.CancelTimer(id); }); });
}

} // namespace Platform::Runtime
