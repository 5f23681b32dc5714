/*
 * Advances scaled and unscaled time frame by frame, and answers static time queries from the
 * current engine's clock. Advance updates the plain fields first, then publishes scaled time and
 * frame number through atomics for other threads. Without an engine the queries give 0, or 1 for
 * the time scale.
 */
#include "platform/engine/FrameClock.h"

#include "platform/engine/Engine.h"

#include <cmath>

namespace Platform::Runtime {

void FrameClock::SetTimeScale(float scale) {
    // An infinite scale times a delta of 0 would turn time into NaN for good.
    if (std::isfinite(scale) && scale >= 0.0f) {
        timeScale = scale;
    }
}

void FrameClock::Advance(double delta) {
    if (!std::isfinite(delta) || delta < 0.0) {
        delta = 0.0;
    }
    ++frameCount;
    unscaledDeltaTime = static_cast<float>(delta);
    unscaledTime += delta;
    double scaled = paused ? 0.0 : delta * static_cast<double>(timeScale);
    deltaTime = static_cast<float>(scaled);
    time += scaled;
    // Time is stored before the frame number, so a thread that reads the new number first then
    // sees at least this time.
    sharedTime.store(time, std::memory_order_release);
    sharedFrame.store(frameCount, std::memory_order_release);
}

namespace {
const FrameClock* CurrentClock() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? &engine->Clock() : nullptr;
}
} // namespace

double Time::ScaledTime() {
    return CurrentClock() ? CurrentClock()->Time() : 0.0;
}
double Time::UnscaledTime() {
    return CurrentClock() ? CurrentClock()->UnscaledTime() : 0.0;
}
float Time::DeltaTime() {
    return CurrentClock() ? CurrentClock()->DeltaTime() : 0.0f;
}
float Time::UnscaledDeltaTime() {
    return CurrentClock() ? CurrentClock()->UnscaledDeltaTime() : 0.0f;
}
long long Time::FrameCount() {
    return CurrentClock() ? CurrentClock()->FrameCount() : 0;
}
float Time::TimeScale() {
    return CurrentClock() ? CurrentClock()->TimeScale() : 1.0f;
}
void Time::SetTimeScale(float scale) {
    if (Engine* engine = Engine::CurrentOrNull()) {
        engine->Clock().SetTimeScale(scale);
    }
}

} // namespace Platform::Runtime
