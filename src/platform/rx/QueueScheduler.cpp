/*
 * Holds scheduled actions in a priority queue until the owner calls RunDue on the same thread.
 * Schedule pushes an item that shares its Work with the returned Disposable, so disposing can mark
 * an action that still waits. RunDue pops due items, drops the marked ones and runs the rest.
 */
#include "platform/rx/QueueScheduler.h"

#include <exception>

namespace Platform::Rx {

struct QueueScheduler::Work final : IDisposable {
    explicit Work(Action action) : action(std::move(action)) {}
    // The item stays queued, and counted by Pending, until it falls due and RunDue discards it.
    void Dispose() override { cancelled = true; }

    bool cancelled = false;
    Action action;
};

const std::shared_ptr<QueueScheduler>& QueueScheduler::Shared() {
    static const auto* const scheduler =
        new std::shared_ptr<QueueScheduler>(std::make_shared<QueueScheduler>());
    return *scheduler;
}

double QueueScheduler::Now() const {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

Disposable QueueScheduler::Schedule(Action action) {
    return Schedule(0.0, std::move(action));
}

Disposable QueueScheduler::Schedule(double delaySeconds, Action action) {
    auto work = std::make_shared<Work>(std::move(action));
    auto due = Clock::now();
    if (delaySeconds > 0) {
        due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds));
    }
    queue.push(Item{due, nextOrder++, work});
    return Disposable(work);
}

std::size_t QueueScheduler::RunDue() {
    std::size_t ran = 0;
    while (!queue.empty() && queue.top().due <= Clock::now()) {
        auto work = queue.top().work;
        // Popped before the action runs, because the action may push new items through Schedule.
        queue.pop();
        if (work->cancelled) {
            continue;
        }
        auto action = std::move(work->action);
        ++ran;
        try {
            action();
        } catch (...) {
            Scheduler::ReportUnhandled(std::current_exception());
        }
    }
    return ran;
}

} // namespace Platform::Rx
