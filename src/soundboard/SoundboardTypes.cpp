/*
 * Passes the registry to each component class's static Register, so that names and field bindings
 * stay beside the class they describe.
 */
#include "soundboard/SoundboardTypes.h"

#include "soundboard/GameTime.h"
#include "soundboard/LongSoundButton.h"
#include "soundboard/MusicButton.h"
#include "soundboard/MusicPitchSlider.h"
#include "soundboard/MusicVolumeSlider.h"
#include "soundboard/ResetFxButton.h"
#include "soundboard/ScreenNavigation.h"
#include "soundboard/SoundButton.h"
#include "soundboard/SoundPitchSlider.h"
#include "soundboard/ZimbleApp.h"

namespace Tavrin::Soundboard::Framework {

// A new soundboard component needs its own call here. The registered strings, such as
// "SoundButton" and its field "clip", are what scene files refer to, so renaming one affects
// existing scenes.
void RegisterSoundboardTypes(Platform::Runtime::ComponentRegistry& registry) {
    Sound::SoundButton::Register(registry);
    Sound::LongSoundButton::Register(registry);
    Sound::MusicButton::Register(registry);
    Sound::ResetFxButton::Register(registry);
    Sound::SoundPitchSlider::Register(registry);
    Sound::MusicPitchSlider::Register(registry);
    Sound::MusicVolumeSlider::Register(registry);
    Navigation::GameTime::Register(registry);
    Navigation::ScreenNavigation::Register(registry);
    Zimble::Game::ZimbleApp::Register(registry);
}

} // namespace Tavrin::Soundboard::Framework
