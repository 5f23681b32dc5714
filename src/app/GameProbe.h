#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

#include <optional>
#include <string>
#include <string_view>

namespace Tavrin::Zimble::App {

enum class Screen { Loading, StartMenu, Game, TimesUp };

const char* ScreenName(Screen screen);

// Reads the game scene from outside, as a player sees it: which screen shows, and where its
// controls are. Objects are looked up by name in the loaded scenes (active or not).
class GameProbe {
public:
    explicit GameProbe(Platform::Runtime::Engine& engine) : engine(engine) {}

    Screen Current();
    // The object of that name in any loaded scene, inactive ones included.
    Platform::Runtime::Ref<Platform::Runtime::SceneObject> Find(std::string_view name) const;

    // Clicks, presses, releases and drags through the UI model; false when the control is not there or
    // does not take input now.
    bool Click(std::string_view name) const;
    bool Press(std::string_view name) const;
    bool Release(std::string_view name) const;
    // Drags the slider's handle to the point of `value` along its rectangle (its value setter when it
    // has no rectangle).
    bool Slide(std::string_view name, float value) const;
    std::optional<float> SliderValue(std::string_view name) const;

private:
    Platform::Runtime::Engine& engine;
};

} // namespace Tavrin::Zimble::App
