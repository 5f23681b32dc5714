/*
 * Drives the countdown bar with a tween whose subscription is tied to the component. Destroying
 * the object ends the countdown, and onFinish then does not run.
 */
#include "soundboard/GameTime.h"

#include "platform/engine/ComponentRegistry.h"
#include "reactive/Easings.h"
#include "reactive/RxTween.h"
#include "soundboard/Lifetime.h"

namespace Tavrin::Soundboard::Framework::Navigation {

using Base::Utils::RxTweener::Easings;
using Base::Utils::RxTweener::RxTween;

void GameTime::StartCountdown(float secondsToFinish, std::function<void()> onFinish) {
    // The callback keeps its own copy of the slider reference and so does not need this.
    auto bar = slider;
    AddTo(RxTween::Make(1.0f, 0.0f, secondsToFinish, Easings::Linear)
              .Subscribe(
                  [bar](float value) {
                      // A missing slider only leaves the bar still; the countdown goes on and
                      // onFinish still runs. With 18 seconds, the bar stands at 0.5 after 9.
                      if (bar) {
                          bar->SetValue(value);
                      }
                  },
                  [onFinish = std::move(onFinish)] {
                      if (onFinish) {
                          onFinish();
                      }
                  }),
          *this);
}

void GameTime::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<GameTime>("GameTime").Field("slider", &GameTime::slider);
}

} // namespace Tavrin::Soundboard::Framework::Navigation
