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
    // The same, for work a stream waits on: when the scheduler ends before the action ran (the
    // engine's main-thread scheduler when its engine stops), `onDropped` is called with the reason
    // instead, so the stream can fail rather than wait forever. The default never drops work.
    virtual Disposable ScheduleOrFail(double delaySeconds, Action action,
                                      std::function<void(std::exception_ptr)> onDropped) {
        static_cast<void>(onDropped);
        return Schedule(delaySeconds, std::move(action));
    }
};

class Scheduler {
public:
    // Runs actions on the calling thread, at once (a delay blocks the caller).
    static std::shared_ptr<IScheduler> Immediate();
    // The pool of worker threads (at least two), started on first use. The handle stays valid
    // across StopThreadPool(): work handed in later starts a new pool.
    static std::shared_ptr<IScheduler> ThreadPool();
    // Stops the pool: work not started yet is dropped, running work finishes, the workers are
    // joined. Meanwhile, work handed in without a delay runs at once on the thread handing it in
    // (so continuations of the finishing work still run) and delayed work is not taken. The
    // engine calls it when it ends, and it runs at exit. No-op without a pool.
    static void StopThreadPool();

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

// The last member of process-wide state that pool work may reach (a log, a shared text): the pool
// is stopped and joined before the rest of that state is destroyed, also at exit.
class StopsThreadPoolFirst {
public:
    StopsThreadPoolFirst();
    ~StopsThreadPoolFirst();
    StopsThreadPoolFirst(const StopsThreadPoolFirst&) = delete;
    StopsThreadPoolFirst& operator=(const StopsThreadPoolFirst&) = delete;
};

} // namespace Platform::Rx
