#pragma once

#include "soundboard/EffectSlider.h"

namespace Tavrin::Soundboard::Framework::Sound {

class MusicVolumeSlider final : public EffectSlider<MusicVolumeSlider> {
public:
    static constexpr const char* TypeName = "MusicVolumeSlider";
    static constexpr float Offset = 0.0f;
    // The slider value, for the music channel.
    static Platform::Rx::Observable<float> OnVolumeUpdate() { return Updates(); }
};

} // namespace Tavrin::Soundboard::Framework::Sound
