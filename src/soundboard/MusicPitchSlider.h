/*
 * Gives the slider base a type name and an offset, so a slider at 0.5 sends a pitch of 0.5 + 0.5 =
 * 1.0.
 */
#pragma once

#include "soundboard/EffectSlider.h"

namespace Tavrin::Soundboard::Framework::Sound {

class MusicPitchSlider final : public EffectSlider<MusicPitchSlider> {
public:
    static constexpr const char* TypeName = "MusicPitchSlider";
    static constexpr float Offset = 0.5f;
    // Slider value + 0.5, for the music channel.
    static Platform::Rx::Observable<float> OnPitchUpdate() { return Updates(); }
};

} // namespace Tavrin::Soundboard::Framework::Sound
