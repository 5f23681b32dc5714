/*
 * Uses the same 0.5 offset as the music pitch slider, but passing itself as template argument
 * gives it a separate base class.
 */
#pragma once

#include "soundboard/EffectSlider.h"

namespace Tavrin::Soundboard::Framework::Sound {

class SoundPitchSlider final : public EffectSlider<SoundPitchSlider> {
public:
    static constexpr const char* TypeName = "SoundPitchSlider";
    static constexpr float Offset = 0.5f;
    // Slider value + 0.5, for every sound button.
    static Platform::Rx::Observable<float> OnPitchUpdate() { return Updates(); }
};

} // namespace Tavrin::Soundboard::Framework::Sound
