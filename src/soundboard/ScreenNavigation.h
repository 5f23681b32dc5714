#pragma once

#include "bootstrap/SoundboardApp.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/ui/Button.h"

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Soundboard::Framework::Navigation {

// The three screens: start menu, game, times up. Starts on the app-loaded signal; each click of the
// start button begins a game whose one-shot timer ends it.
class ScreenNavigation final : public Platform::Runtime::Component {
public:
    static constexpr const char* GameplaySecondsKey = "config_gameplay_seconds";
    static constexpr float DefaultGameplaySeconds = 18.0f;

    void OnCreate() override;
    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void OnAppLoaded();
    void ShowStartMenu();
    void ShowGame();
    void ShowRetryMenu();
    void GameOver();
    bool ShowRateUsPopupIfNeeded();
    float GetGameDurationInSeconds() const;

    Platform::Runtime::Ref<Platform::Runtime::SceneObject> menuContent;
    Platform::Runtime::Ref<Platform::Runtime::SceneObject> timesUpContent;
    Platform::Runtime::Ref<Platform::Runtime::Button> startGameButton;
    Platform::Runtime::Ref<Bootstrap::SoundboardApp> app;
};

} // namespace Tavrin::Soundboard::Framework::Navigation
