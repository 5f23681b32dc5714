// Zimble::reactive / zimble-reactive: a linear tween ends exactly on its end value, then completes.
#include "platform/engine/Engine.h"
#include "reactive/Easings.h"
#include "reactive/RxTween.h"

int main() {
    using Tavrin::Base::Utils::RxTweener::Easings;
    using Tavrin::Base::Utils::RxTweener::RxTween;
    Platform::Runtime::Engine engine;
    float last = -1;
    bool done = false;
    auto subscription =
        RxTween::Make(0.0f, 8.0f, 1.0f, Easings::Linear)
            .Subscribe([&](float value) { last = value; }, [](std::exception_ptr) {}, [&] { done = true; });
    for (int frame = 0; frame < 8 && !done; ++frame) {
        engine.Step(0.25);
    }
    return done && last == 8.0f ? 0 : 1;
}
