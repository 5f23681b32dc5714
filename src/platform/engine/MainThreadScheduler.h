#pragma once

#include "platform/rx/Scheduler.h"

#include <memory>

namespace Platform::Runtime {

class EngineLink;

// The rx main-thread scheduler: the engine's frame loop on the scaled game clock. Now() is the
// scaled time. Scheduled work runs in the timers step (8) of the first frame after the scheduling
// one whose scaled time has reached the due time: never synchronously inside Schedule, a zero delay
// runs on the next frame, nothing comes due while the clock is paused, and a time scale stretches
// delays. Schedule and Dispose may be called from any thread. Once the engine is gone, Schedule
// runs nothing and says so in a warning line, ScheduleOrFail calls its `onDropped` at once with
// EngineStopped (as it does for work still waiting when the engine stops), and Now() stays at the
// last time.
class MainThreadScheduler final : public Rx::IScheduler {
public:
    explicit MainThreadScheduler(std::shared_ptr<EngineLink> link);

    double Now() const override;
    Rx::Disposable Schedule(Action action) override;
    Rx::Disposable Schedule(double delaySeconds, Action action) override;
    Rx::Disposable ScheduleOrFail(double delaySeconds, Action action,
                                  std::function<void(std::exception_ptr)> onDropped) override;
    // Any thread: true on the engine's main thread while the engine exists, so a caller can do
    // main-thread work at once instead of a frame later.
    bool IsOnMainThread() const;

private:
    std::shared_ptr<EngineLink> link;
};

} // namespace Platform::Runtime
