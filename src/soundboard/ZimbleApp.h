#pragma once

#include "bootstrap/SoundboardApp.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "soundboard/GameTime.h"
#include "soundboard/ZimbleMetrics.h"

#include <memory>

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Zimble::Game {

// The game: shows the playing surface only during a game, runs the countdown bar, and offers the
// rate-us dialog once, 90 seconds after creation, from the third session on.
class ZimbleApp final : public Soundboard::Framework::Bootstrap::SoundboardApp {
public:
    static constexpr float RateOfferSeconds = 90.0f;

    // Replaced by every new ZimbleApp.
    static std::shared_ptr<Game::ZimbleMetrics> ZimbleMetrics();

    void StartGame(float secondsToFinish) override;
    void FinishGame() override;
    void OnCreate() override;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    static void TryToShowRate();

    Platform::Runtime::Ref<Soundboard::Framework::Navigation::GameTime> gameTimeWidget;
    Platform::Runtime::Ref<Platform::Runtime::SceneObject> gameContent;
};

} // namespace Tavrin::Zimble::Game
