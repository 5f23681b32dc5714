// A tween on a stepped engine: RxTween::Make blends 0 to 100 over one second with QuadOut, one value
// per frame. The engine is stepped by hand at a fixed 0.25 s, so the output is the same every run;
// the last value is exactly the end value, then the stream completes.
#include "platform/engine/Engine.h"
#include "reactive/Easings.h"
#include "reactive/RxTween.h"

#include <iostream>

int main() {
    using Tavrin::Base::Utils::RxTweener::Easings;
    using Tavrin::Base::Utils::RxTweener::RxTween;

    Platform::Runtime::Engine engine;
    bool done = false;
    auto subscription = RxTween::Make(0.0f, 100.0f, 1.0f, Easings::QuadOut)
                            .Subscribe([](float value) { std::cout << "eased value: " << value << "\n"; },
                                       [](std::exception_ptr) {}, [&done] { done = true; });
    // 43.75, 75, 93.75, 100
    while (!done) {
        engine.Step(0.25);
    }
    std::cout << "tween completed\n";
    subscription.Dispose();
    return 0;
}
