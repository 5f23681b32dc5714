#pragma once

#include "platform/rx/Scheduler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform::Rx {

// A test clock: nothing runs until the test advances time, then due actions run on the
// advancing thread in due-time order (scheduling order among equal times). Actions scheduled
// while advancing run in the same call when they fall due before its target.
class VirtualTimeScheduler final : public IScheduler {
public:
    explicit VirtualTimeScheduler(double start = 0.0) : now(start) {}

    double Now() const override;
    Disposable Schedule(Action action) override;
    Disposable Schedule(double delaySeconds, Action action) override;

    void AdvanceBy(double seconds);
    // Runs everything due up to `time` and sets the clock to it (never backwards).
    void AdvanceTo(double time);
    // Runs what is due now (delay 0 work) without moving the clock.
    void RunDue() { AdvanceBy(0.0); }
    // Runs everything, moving the clock to each due time.
    void RunAll();
    std::size_t PendingCount() const;

private:
    struct Work;
    bool RunNext(double limit);

    mutable std::mutex mutex;
    double now;
    std::uint64_t nextOrder = 0;
    std::vector<std::shared_ptr<Work>> queue; // kept as a min-heap
};

} // namespace Platform::Rx
