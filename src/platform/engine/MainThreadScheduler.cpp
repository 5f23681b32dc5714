/*
 * Forwards clock reads, thread checks and timed work to the engine through a shared link, whose
 * With takes a lambda and reports whether it ran. Both Schedule overloads end in ScheduleOrFail,
 * which wraps the engine's timer id in a Disposable.
 */
#include "platform/engine/MainThreadScheduler.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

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
    return ScheduleOrFail(delaySeconds, std::move(action), nullptr);
}

Rx::Disposable MainThreadScheduler::ScheduleOrFail(double delaySeconds, Action action,
                                                   std::function<void(std::exception_ptr)> onDropped) {
    TimerId id;
    if (!link->With([&](Engine& engine) {
            id = engine.ScheduleOnMainThread(delaySeconds, std::move(action), std::move(onDropped));
        })) {
        // Relies on With returning false only if the lambda did not run: onDropped has then not
        // been moved from.
        if (onDropped) {
            onDropped(std::make_exception_ptr(EngineStopped()));
        } else {
            Log::Warning("Main-thread work was not run: the engine has stopped.");
        }
        return Rx::Disposable::Empty();
    }
    // Captures the link, not this, so the Disposable may outlive the scheduler; id is set by now,
    // as the failure path has returned.
    return Rx::Disposable::Create(
        [link = link, id] { link->With([id](Engine& engine) { engine.CancelTimer(id); }); });
}

} // namespace Platform::Runtime
