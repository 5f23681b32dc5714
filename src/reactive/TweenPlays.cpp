#include "reactive/TweenPlays.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace Tavrin::Base::Utils::RxTweener::TweenPlays {

using Platform::Runtime::AnimationCurve;
using Platform::Runtime::Keyframe;

EasingFunction CurveToFunction(const AnimationCurve& curve) {
    if (curve.Length() == 0) {
        throw std::invalid_argument("The animation curve has no keys.");
    }
    const float last = curve.Keys().back().Time;
    return [curve, last](float p) { return curve.Evaluate(last * p); };
}

AnimationCurve DefaultCurve() {
    return AnimationCurve({Keyframe(0.0f, 0.0f, 0.0f, 1.0f), Keyframe(1.0f, 1.0f, 1.0f, 0.0f)});
}

namespace {
bool Ended(const Platform::Rx::Disposable& play) {
    const auto state = std::dynamic_pointer_cast<Platform::Rx::SubscriptionState>(play.Target());
    return !state || state->IsDisposed();
}

std::string Describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}
} // namespace

Platform::Rx::Disposable Keeper::Start(const Platform::Rx::Observable<Platform::Rx::Unit>& play,
                                       std::string owner) {
    // Finished plays are dropped here so that a component replayed for hours keeps a short list.
    plays.erase(std::remove_if(plays.begin(), plays.end(), Ended), plays.end());
    // Handled here rather than thrown into the frame loop, where it would cut the per-frame
    // delivery short for every other subscriber.
    auto subscription = play.Subscribe([] {},
                                       [owner = std::move(owner)](std::exception_ptr error) {
                                           Platform::Runtime::Log::Error(owner + ": " + Describe(error));
                                       });
    plays.push_back(subscription);
    return subscription;
}

void Keeper::DisposeAll() {
    for (const auto& play : plays) {
        play.Dispose();
    }
    plays.clear();
}

} // namespace Tavrin::Base::Utils::RxTweener::TweenPlays
