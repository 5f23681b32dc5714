/*
 * Builds a repeatable list of timed control actions for one game. MakeAutoplayScript first
 * collects untimed steps, shuffles them, repairs the music order and appends the reset, and only
 * then spreads them over the game's length. One seeded generator feeds the choices, the shuffle
 * and the times, so adding, removing or moving a draw changes whatever is drawn after it.
 */
#include "app/AutoplayScript.h"

#include <algorithm>
#include <random>

namespace Tavrin::Zimble::App {

// These strings must match the object names in the scene, since the actions find their controls by
// name.
ControlNames GameSceneControls() {
    ControlNames names;
    for (const char* sound : {"boing", "bell", "pop", "laser", "drum", "clap", "whistle", "chime", "coin"}) {
        names.SoundButtons.push_back(std::string("Sound_") + sound);
    }
    names.LongSoundButtons = {"Long_hum", "Long_siren"};
    names.MusicButtons = {"Music_groove", "Music_arcade", "Music_lullaby"};
    names.Sliders = {"SoundPitchSlider", "MusicPitchSlider", "MusicVolumeSlider"};
    names.ResetButton = "ResetFxButton";
    return names;
}

std::vector<ScriptedAction> MakeAutoplayScript(const ControlNames& controls, std::uint32_t seed, int game,
                                               double gameSeconds) {
    // mt19937 and the hand-rolled draws (no std::shuffle or distributions) give the same script with
    // every standard library.
    std::mt19937 random(seed * 7919u + static_cast<std::uint32_t>(game) * 104729u + 17u);
    // The count must not be zero, as it is the divisor; the callers check for empty lists or use
    // fixed counts.
    const auto draw = [&](std::uint32_t count) { return random() % count; };
    const auto unit = [&] { return static_cast<double>(random() % 10000u) / 10000.0; };

    using Kind = ScriptedAction::Kind;
    // Steps first in order, timed afterwards, so that every kind of step lands inside the game.
    struct Step {
        Kind What;
        std::string Target;
        float Value;
        double Hold; // a press is followed by its release this much later
    };
    std::vector<Step> steps;
    for (const auto& name : controls.SoundButtons) {
        steps.push_back({Kind::Click, name, 0.0f, 0.0});
    }
    // The hold lasts from 0.6 to just under 1.6 seconds here, and may be shortened when the times
    // are set.
    if (!controls.LongSoundButtons.empty()) {
        const auto& held =
            controls.LongSoundButtons[draw(static_cast<std::uint32_t>(controls.LongSoundButtons.size()))];
        steps.push_back({Kind::Press, held, 0.0f, 0.6 + unit()});
    }
    std::string startTrack;
    if (controls.MusicButtons.size() >= 2) {
        const auto first = draw(static_cast<std::uint32_t>(controls.MusicButtons.size()));
        // The offset from the first track runs from 1 to size - 1, so the second is a different
        // one. With 3 tracks, first 2 and a draw of 1 give (2 + 1 + 1) % 3 = 1.
        const auto second = (first + 1 + draw(static_cast<std::uint32_t>(controls.MusicButtons.size() - 1))) %
                            controls.MusicButtons.size();
        startTrack = controls.MusicButtons[first];
        steps.push_back({Kind::Click, controls.MusicButtons[first], 0.0f, 0.0});
        steps.push_back({Kind::Click, controls.MusicButtons[second], 0.0f, 0.0});
    }
    for (const auto& name : controls.Sliders) {
        // Off the middle, in steps of 0.05 so the printed numbers stay readable.
        const float value = 0.05f * static_cast<float>(1 + draw(19));
        // The draw gives 0.05 to 0.95. A draw of 9 makes 0.05 * 10 = 0.5, which is replaced by
        // 0.75.
        steps.push_back({Kind::Slide, name, value == 0.5f ? 0.75f : value, 0.0});
    }
    // Everything in a seeded order (the music switch after the music start), reset last.
    for (std::size_t i = steps.size(); i > 1; --i) {
        // Swaps from the back with a partner at or before the current place, so a step may also
        // stay where it is.
        std::swap(steps[i - 1], steps[draw(static_cast<std::uint32_t>(i))]);
    }
    const auto isMusic = [&](const Step& step) {
        return std::find(controls.MusicButtons.begin(), controls.MusicButtons.end(), step.Target) !=
               controls.MusicButtons.end();
    };
    // The shuffle may have put the switch before the start. Swapping the two music steps restores
    // their order and leaves the other steps in place. With fewer than two tracks there is no
    // music step and nothing happens.
    const auto firstMusic = std::find_if(steps.begin(), steps.end(), isMusic);
    if (firstMusic != steps.end() && firstMusic->Target != startTrack) {
        const auto secondMusic = std::find_if(firstMusic + 1, steps.end(), isMusic);
        if (secondMusic != steps.end()) {
            std::iter_swap(firstMusic, secondMusic);
        }
    }
    if (!controls.ResetButton.empty()) {
        steps.push_back({Kind::Click, controls.ResetButton, 0.0f, 0.0});
    }

    std::vector<ScriptedAction> script;
    // For 60 seconds and 16 steps the span is 48, a slot 3 and the start 0.5, so the last step
    // falls between 45.5 and 47 seconds. A negative length counts as zero.
    const double span = std::max(0.0, gameSeconds * 0.8);
    const double start = std::clamp(gameSeconds * 0.05, 0.0, 0.5);
    const double slot = steps.empty() ? 0.0 : span / static_cast<double>(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        // The random shift stays below half a slot, so the steps keep their shuffled order.
        const double at = start + slot * (static_cast<double>(i) + 0.5 * unit());
        script.push_back({at, step.What, step.Target, step.Value});
        if (step.What == Kind::Press) {
            // The release comes at most 0.9 slots after the press, which can still be later than
            // the next step; hence the sort below.
            script.push_back({at + std::min(step.Hold, slot * 0.9), Kind::Release, step.Target, 0.0f});
        }
    }
    // Stability matters when times are equal: in a game of zero length everything lands at 0, and
    // a press must still precede its release.
    std::stable_sort(script.begin(), script.end(), [](const ScriptedAction& a, const ScriptedAction& b) {
        return a.AtSeconds < b.AtSeconds;
    });
    return script;
}

const char* KindName(ScriptedAction::Kind kind) {
    switch (kind) {
    case ScriptedAction::Kind::Click:
        return "tap";
    case ScriptedAction::Kind::Press:
        return "press";
    case ScriptedAction::Kind::Release:
        return "release";
    case ScriptedAction::Kind::Slide:
        return "slide";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

} // namespace Tavrin::Zimble::App
