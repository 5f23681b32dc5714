#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Slider.h"

#include <vector>

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Soundboard::Framework::Sound {

// Puts the listed sliders back to 0.5 through their normal setter, so they notify as for a move.
class ResetFxButton final : public Platform::Runtime::Component {
public:
    void OnCreate() override;
    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void ResetFx();

    std::vector<Platform::Runtime::Ref<Platform::Runtime::Slider>> fxSlider;
};

} // namespace Tavrin::Soundboard::Framework::Sound
