#pragma once

#include "platform/rx/Scheduler.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

namespace Platform::Rx {

// Keeps actions until its owner runs them (RunDue), in due-time order, first come first run among
// equal times. Stands in for the thread pool where there are no threads (the browser build): the
// frame loop runs the due work once per frame, so pooled work still never runs inside the call
// that scheduled it and its results still reach the main thread on a later frame.
// Single-threaded: schedule and run on the same thread.
class QueueScheduler final : public IScheduler {
public:
    // The one the pool stands for in a build without threads.
    static const std::shared_ptr<QueueScheduler>& Shared();

    double Now() const override;
    Disposable Schedule(Action action) override;
    Disposable Schedule(double delaySeconds, Action action) override;

    // Runs the actions due by now, including those they schedule without a delay; answers how
    // many ran. An action that throws goes to Scheduler::ReportUnhandled, the others still run.
    std::size_t RunDue();
    std::size_t Pending() const { return queue.size(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Work;
    struct Item {
        Clock::time_point due;
        std::uint64_t order;
        std::shared_ptr<Work> work;
        bool operator>(const Item& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    std::uint64_t nextOrder = 0;
};

} // namespace Platform::Rx
