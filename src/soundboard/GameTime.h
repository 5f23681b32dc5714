#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Slider.h"

#include <functional>

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Soundboard::Framework::Navigation {

// The countdown bar: runs its slider linearly from 1 to 0 over a game.
class GameTime final : public Platform::Runtime::Component {
public:
    // onFinish runs right after the last value (0). A new countdown does not stop an earlier one.
    void StartCountdown(float secondsToFinish, std::function<void()> onFinish);
    static void Register(Platform::Runtime::ComponentRegistry& registry);

    Platform::Runtime::Ref<Platform::Runtime::Slider> Bar() const { return slider; }

private:
    Platform::Runtime::Ref<Platform::Runtime::Slider> slider;
};

} // namespace Tavrin::Soundboard::Framework::Navigation
