#pragma once

#include "platform/rx/Disposable.h"

#include <exception>
#include <functional>
#include <memory>

namespace Platform::Rx {

// Where and when work runs. Implementations override both Schedule overloads.
class IScheduler {
public:
    using Action = std::function<void()>;

    virtual ~IScheduler() = default;
    // The scheduler's clock, in seconds.
    virtual double Now() const = 0;
    // Runs the action as soon as the scheduler can; disposing the result before it ran cancels it.
    virtual Disposable Schedule(Action action) = 0;
    // Runs the action once `delaySeconds` have passed on this scheduler's clock (<= 0: as soon as possible).
    virtual Disposable Schedule(double delaySeconds, Action action) = 0;
};

class Scheduler {
public:
    // Runs actions on the calling thread, at once (a delay blocks the caller).
    static std::shared_ptr<IScheduler> Immediate();
    // The process-wide pool of worker threads (at least two).
    static std::shared_ptr<IScheduler> ThreadPool();

    // The engine's main-thread scheduler (frame loop, scaled game clock), installed by the engine
    // at start-up (tests install a VirtualTimeScheduler). MainThread() throws std::logic_error
    // while none is installed, so work is never silently run on the wrong thread.
    static void SetMainThread(std::shared_ptr<IScheduler> scheduler);
    static std::shared_ptr<IScheduler> MainThread();
    static bool HasMainThread();

    // Called with an exception that escaped an action run by a pool thread (for instance the
    // rethrown error of a subscriber without an error handler). The default writes it to stderr
    // and calls std::terminate, as an uncaught exception on any thread would.
    static void SetUnhandledErrorHandler(std::function<void(std::exception_ptr)> handler);
    static void ReportUnhandled(std::exception_ptr error);
};

} // namespace Platform::Rx
