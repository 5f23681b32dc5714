#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tavrin::Zimble::App {

// One step of the scripted player, aimed at a control by its object name.
struct ScriptedAction {
    enum class Kind { Click, Press, Release, Slide };
    double AtSeconds = 0.0; // since the game started
    Kind What = Kind::Click;
    std::string Target;
    float Value = 0.0f; // Slide only
};

// The game scene's controls, by object name.
struct ControlNames {
    std::vector<std::string> SoundButtons;
    std::vector<std::string> LongSoundButtons;
    std::vector<std::string> MusicButtons;
    std::vector<std::string> Sliders;
    std::string ResetButton;
};

// The controls of the scene shipped in assets/scenes.
ControlNames GameSceneControls();

// Every game: each sound button tapped, one long-sound button held and let go, music started and
// switched to another track, every slider moved, reset pressed. The order and the times come from
// (seed, game) alone and fit inside `gameSeconds` (the last step lands before 85% of it), sorted by time.
std::vector<ScriptedAction> MakeAutoplayScript(const ControlNames& controls, std::uint32_t seed, int game,
                                               double gameSeconds);

const char* KindName(ScriptedAction::Kind kind);

} // namespace Tavrin::Zimble::App
