/*
 * Spaces frames one period apart and measures the time between them, with clock and sleep passed
 * in.
 */
#include "platform/frontend/FramePacer.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace Platform::Frontend {

// A rate that is NaN, infinite or below 1 falls back to 60.
FramePacer::FramePacer(double framesPerSecond, Now now, Sleep sleep)
    : period(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
          1.0 / (std::isfinite(framesPerSecond) && framesPerSecond >= 1.0 ? framesPerSecond : 60.0)))),
      now(std::move(now)), sleep(std::move(sleep)) {}

void FramePacer::DefaultSleep(Clock::duration duration) {
    std::this_thread::sleep_for(duration);
}

double FramePacer::Pace(bool synced) {
    if (!started) {
        started = true;
        last = now();
        deadline = last + period;
        return Period();
    }
    if (!synced) {
        const auto current = now();
        if (current < deadline) {
            sleep(deadline - current);
        }
    }
    const auto current = now();
    // With a 10 ms period and a deadline of 100, waking at 103 makes the next 110; waking at 115
    // finds 110 already past and gives 125.
    deadline += period;
    if (deadline < current) {
        // Too far behind: start counting again from now instead of racing to catch up.
        deadline = current + period;
    }
    const double delta = std::chrono::duration<double>(current - last).count();
    last = current;
    return std::clamp(delta, 0.0, MaxDelta);
}

} // namespace Platform::Frontend
