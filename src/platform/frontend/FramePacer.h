#pragma once

#include "platform/draw/Screen.h"

#include <chrono>
#include <functional>

namespace Platform::Frontend {

// Keeps the frame loop at the display rate and measures the real frame delta. When the renderer
// already waits for vertical sync, Pace only measures; otherwise it sleeps until the next frame's
// deadline (deadlines advance by whole periods, so a late frame does not push every later one).
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    using Sleep = std::function<void(Clock::duration)>;

    // Longest delta handed to the game (the page's too): a stall is not a time jump.
    static constexpr double MaxDelta = Draw::LongestFrameDelta;

    explicit FramePacer(double framesPerSecond, Now now = Clock::now, Sleep sleep = DefaultSleep);

    // Waits (unless `synced`) for the next frame and answers the seconds since the previous call
    // (the first call answers one period).
    double Pace(bool synced = false);
    double Period() const { return std::chrono::duration<double>(period).count(); }

    static void DefaultSleep(Clock::duration duration);

private:
    Clock::duration period;
    Now now;
    Sleep sleep;
    Clock::time_point last{};
    Clock::time_point deadline{};
    bool started = false;
};

} // namespace Platform::Frontend
