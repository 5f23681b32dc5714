/*
 * Runs actions on a fixed number of threads that take work from one queue in due-time order.
 * Schedule adds an item under the state's mutex and wakes a worker; Run pops the top item once it
 * is due and executes it with the mutex released. The destructor sets `stopping` and wakes the
 * workers, which check that flag before they look at the queue.
 */
#include "platform/rx/ThreadPoolScheduler.h"

#include <atomic>

namespace Platform::Rx {

struct ThreadPoolScheduler::Work final : IDisposable {
    explicit Work(Action action) : action(std::move(action)) {}
    // Only marks the work: the action and its captures stay alive until a worker pops the item or
    // the queue is destroyed.
    void Dispose() override { cancelled.store(true, std::memory_order_release); }

    std::atomic<bool> cancelled{false};
    Action action;
};

ThreadPoolScheduler::ThreadPoolScheduler(std::size_t threads) : state(std::make_shared<State>()) {
    workers.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        workers.emplace_back([shared = state] { Run(shared); });
    }
}

ThreadPoolScheduler::~ThreadPoolScheduler() {
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    const auto self = std::this_thread::get_id();
    for (auto& worker : workers) {
        // A thread cannot join itself: join would throw, and an exception leaving a destructor
        // ends the program.
        if (worker.get_id() == self) {
            worker.detach();
        } else {
            worker.join();
        }
    }
}

double ThreadPoolScheduler::Now() const {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

Disposable ThreadPoolScheduler::Schedule(Action action) {
    return Schedule(0.0, std::move(action));
}

Disposable ThreadPoolScheduler::Schedule(double delaySeconds, Action action) {
    auto work = std::make_shared<Work>(std::move(action));
    auto due = Clock::now();
    // Zero and negative delays leave `due` at the current time, so the item can run at once.
    if (delaySeconds > 0) {
        due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(delaySeconds));
    }
    {
        std::lock_guard lock(state->mutex);
        state->queue.push(Item{due, state->nextOrder++, work});
    }
    state->wake.notify_one();
    return Disposable(work);
}

void ThreadPoolScheduler::Run(const std::shared_ptr<State>& state) {
    auto& queue = state->queue;
    auto& wake = state->wake;
    std::unique_lock lock(state->mutex);
    for (;;) {
        if (state->stopping) {
            return;
        }
        if (queue.empty()) {
            wake.wait(lock);
            continue;
        }
        // Copied because the wait below releases the mutex and the queue may change. If an item
        // due in 1 s arrives during a 5 s wait, the wake-up makes the loop read the top again and
        // wait for the nearer time.
        auto due = queue.top().due;
        if (Clock::now() < due) {
            wake.wait_until(lock, due);
            continue;
        }
        auto work = queue.top().work;
        queue.pop();
        lock.unlock();
        // Taken out so that what it captured is released once it ran, even while a handle to
        // the work is still kept somewhere.
        auto action = std::move(work->action);
        // The last look at the flag: a Dispose after this line no longer stops the action.
        bool cancelled = work->cancelled.load(std::memory_order_acquire);
        work.reset();
        if (!cancelled) {
            try {
                action();
            } catch (...) {
                Scheduler::ReportUnhandled(std::current_exception());
            }
        }
        // Destroys the captures before the mutex is taken again, since their destructors may call
        // Schedule, which locks the same mutex.
        action = nullptr;
        lock.lock();
    }
}

} // namespace Platform::Rx
