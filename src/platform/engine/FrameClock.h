#pragma once

#include <atomic>

namespace Platform::Runtime {

// The engine's clocks. Scaled ("game") time advances by delta × time scale, and not at all while
// paused; unscaled time always advances by delta. Written by Engine::Step only.
class FrameClock {
public:
    double Time() const { return time; }
    double UnscaledTime() const { return unscaledTime; }
    // Scaled delta of the current frame: 0 while paused or with time scale 0.
    float DeltaTime() const { return deltaTime; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime; }
    // Frames begun so far; the first Step is frame 1.
    long long FrameCount() const { return frameCount; }

    float TimeScale() const { return timeScale; }
    // Negative or non-finite values are ignored.
    void SetTimeScale(float scale);
    bool IsPaused() const { return paused; }
    void SetPaused(bool value) { paused = value; }

    // Thread-safe copies for schedulers fed from other threads.
    double TimeAnyThread() const { return sharedTime.load(std::memory_order_acquire); }
    long long FrameCountAnyThread() const { return sharedFrame.load(std::memory_order_acquire); }

    // Begins a frame. Negative or non-finite deltas count as 0.
    void Advance(double delta);

private:
    double time = 0.0;
    double unscaledTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    long long frameCount = 0;
    float timeScale = 1.0f;
    bool paused = false;
    std::atomic<double> sharedTime{0.0};
    std::atomic<long long> sharedFrame{0};
};

// Static access to the current engine's clock (all zero without an engine).
class Time {
public:
    static double ScaledTime();
    static double UnscaledTime();
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static long long FrameCount();
    static float TimeScale();
    static void SetTimeScale(float scale);
};

} // namespace Platform::Runtime
