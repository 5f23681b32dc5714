#pragma once

#include "platform/rx/Scheduler.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace Platform::Rx {

// A fixed set of worker threads sharing one queue ordered by due time (first come, first run
// among equal times). Actions may run on any worker and in parallel with each other.
class ThreadPoolScheduler final : public IScheduler {
public:
    explicit ThreadPoolScheduler(std::size_t threads);
    ThreadPoolScheduler(const ThreadPoolScheduler&) = delete;
    ThreadPoolScheduler& operator=(const ThreadPoolScheduler&) = delete;
    // Drops what has not started and joins the workers. When the last handle is dropped by an
    // action running on this very pool, that worker is detached instead and ends after the action.
    ~ThreadPoolScheduler() override;

    double Now() const override;
    Disposable Schedule(Action action) override;
    Disposable Schedule(double delaySeconds, Action action) override;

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

    // Shared with the workers, so a detached worker can still finish safely.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
        std::uint64_t nextOrder = 0;
        bool stopping = false;
    };

    static void Run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state;
    std::vector<std::thread> workers;
};

} // namespace Platform::Rx
