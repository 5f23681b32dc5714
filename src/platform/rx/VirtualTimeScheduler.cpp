/*
 * Keeps scheduled actions in a heap and runs them when a caller moves the clock. Schedule stamps
 * each item with its due time and a rising order number; the advancing methods call RunNext until
 * nothing within the limit is left. Actions run with the mutex released, so they may call Now or
 * Schedule.
 */
#include "platform/rx/VirtualTimeScheduler.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace Platform::Rx {

struct VirtualTimeScheduler::Work final : IDisposable {
    Work(double due, std::uint64_t order, Action action)
        : due(due), order(order), action(std::move(action)) {}
    void Dispose() override { cancelled.store(true, std::memory_order_release); }

    double due;
    std::uint64_t order;
    std::atomic<bool> cancelled{false};
    Action action;
};

namespace {
// std heap functions build a max-heap: "later" items compare less.
struct RunsLater {
    template <class W>
    bool operator()(const W& a, const W& b) const {
        // Of the (due, order) pairs (2, 0), (1, 1) and (1, 2), the front of the heap is (1, 1):
        // earliest time first, then lowest order.
        return a->due != b->due ? a->due > b->due : a->order > b->order;
    }
};
} // namespace

double VirtualTimeScheduler::Now() const {
    std::lock_guard lock(mutex);
    return now;
}

Disposable VirtualTimeScheduler::Schedule(Action action) {
    return Schedule(0.0, std::move(action));
}

Disposable VirtualTimeScheduler::Schedule(double delaySeconds, Action action) {
    std::lock_guard lock(mutex);
    auto work = std::make_shared<Work>(now + std::max(0.0, delaySeconds), nextOrder++, std::move(action));
    queue.push_back(work);
    std::push_heap(queue.begin(), queue.end(), RunsLater{});
    return Disposable(work);
}

bool VirtualTimeScheduler::RunNext(double limit) {
    std::shared_ptr<Work> work;
    {
        std::lock_guard lock(mutex);
        if (queue.empty() || queue.front()->due > limit) {
            return false;
        }
        std::pop_heap(queue.begin(), queue.end(), RunsLater{});
        work = std::move(queue.back());
        queue.pop_back();
        // Another thread may schedule an item just before AdvanceTo raises the clock past its due
        // time; max keeps the clock from going back when that item runs.
        now = std::max(now, work->due);
    }
    // Taken out so that what it captured is released once it ran.
    auto action = std::move(work->action);
    if (!work->cancelled.load(std::memory_order_acquire)) {
        work.reset();
        // An exception from the action reaches the advancing caller; the clock then stays at this
        // item's due time and later items remain queued.
        action();
    }
    // A cancelled item counts as a step too: it has moved the clock, and the caller's loop must go
    // on to the next one.
    return true;
}

void VirtualTimeScheduler::AdvanceBy(double seconds) {
    AdvanceTo(Now() + std::max(0.0, seconds));
}

void VirtualTimeScheduler::AdvanceTo(double time) {
    while (RunNext(time)) {
    }
    std::lock_guard lock(mutex);
    // With items due at 1 and 3, AdvanceTo(2) runs the first and leaves the clock at 2, not 1.
    now = std::max(now, time);
}

void VirtualTimeScheduler::RunAll() {
    // Returns only when the queue is empty, so an action that keeps rescheduling itself keeps this
    // loop running.
    while (RunNext(std::numeric_limits<double>::infinity())) {
    }
}

std::size_t VirtualTimeScheduler::PendingCount() const {
    std::lock_guard lock(mutex);
    // Cancelled items stay in the heap until their due time, so the queue's size would count too
    // many.
    return static_cast<std::size_t>(
        std::count_if(queue.begin(), queue.end(), [](const auto& w) { return !w->cancelled.load(); }));
}

} // namespace Platform::Rx
