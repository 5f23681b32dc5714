/*
 * Drives a small scene of sliders and buttons and checks what reaches the audio channels, the
 * voices and the end-of-game statistics. A slider move is published on a stream, the sound and
 * music controls take it over as channel pitch or volume, and a press then starts a voice with
 * those values. The silent output keeps the voices for inspection, while the statistics are read
 * back from the analytics file. Since reading them ends the game's statistics, the tests do it
 * last.
 */
#include "SoundboardTestSupport.h"
#include "bootstrap/SoundboardInit.h"
#include "metrics/SoundboardMetrics.h"
#include "soundboard/LongSoundButton.h"
#include "soundboard/MusicButton.h"
#include "soundboard/MusicPitchSlider.h"
#include "soundboard/MusicVolumeSlider.h"
#include "soundboard/SoundButton.h"
#include "soundboard/SoundPitchSlider.h"

using namespace Tavrin::Soundboard::Framework;
using Platform::Runtime::NullAudioOutput;

namespace {

constexpr const char* Controls = R"({"objects": [
  {"name": "SoundPitch", "components": [{"type": "Slider", "fields": {"value": 0.25}}, {"type": "SoundPitchSlider"}]},
  {"name": "MusicPitch", "components": [{"type": "Slider", "fields": {"value": 0.5}}, {"type": "MusicPitchSlider"}]},
  {"name": "MusicVolume", "components": [{"type": "Slider", "fields": {"value": 0.8}}, {"type": "MusicVolumeSlider"}]},
  {"name": "Snd", "components": [{"type": "Button"}, {"type": "SoundButton", "fields": {"clip": "tap"}}]},
  {"name": "Hold", "components": [
    {"type": "Button", "fields": {
      "onPress": [{"target": "Hold", "component": "LongSoundButton", "operation": "OnPress"}],
      "onRelease": [{"target": "Hold", "component": "LongSoundButton", "operation": "OnRelease"}]}},
    {"type": "LongSoundButton", "fields": {"loopClip": "loop", "endClip": "end"}}]},
  {"name": "TrackA", "components": [{"type": "Button"}, {"type": "MusicButton", "fields": {"clip": "trackA"}}]},
  {"name": "TrackB", "components": [{"type": "Button"}, {"type": "MusicButton", "fields": {"clip": "trackB"}}]},
  {"name": "Reset", "components": [{"type": "Button"},
    {"type": "ResetFxButton", "fields": {"fxSlider": ["SoundPitch", "MusicPitch", "MusicVolume"]}}]},
  {"name": "App", "components": [{"type": "TestApp"}]}
]})";

class SoundControls : public SoundboardTest::ChainTest {
protected:
    SoundControls() : ChainTest(Controls) {}

    // The output also lists voices that have stopped, so they are filtered out here. The result is
    // a copy of the moment: call again after each action.
    std::vector<NullAudioOutput::Voice> Playing(const std::string& clip) const {
        std::vector<NullAudioOutput::Voice> playing;
        for (const auto& v : audio->VoicesOf(clip)) {
            if (v.Playing) {
                playing.push_back(v);
            }
        }
        return playing;
    }

    // Ends the game's statistics and returns the summary's properties.
    nlohmann::json Summary() {
        // Showing the retry menu is what makes the summary event appear. The last such event is
        // taken, and a null json stands for none written.
        Bootstrap::SoundboardInit::SoundboardMetrics()->ShowRetryMenu();
        const auto events = Named("product.jsonl", "Soundboard_EndOfGame");
        return events.empty() ? nlohmann::json() : events.back()["properties"];
    }
};

} // namespace

TEST_F(SoundControls, SlidersPublishTheirValueOnceBeforeTheFirstFrame) {
    // No frame is stepped here: SetUp returns as soon as the app exists, so these values must have
    // arrived while the scenes loaded.
    EXPECT_FLOAT_EQ(Get<Sound::SoundButton>("Snd")->Channel()->Pitch(), 0.75f) << "0.25 + 0.5";
    EXPECT_FLOAT_EQ(Get<Sound::LongSoundButton>("Hold")->LoopSource()->Pitch(), 0.75f);
    EXPECT_FLOAT_EQ(Get<Sound::LongSoundButton>("Hold")->EndSource()->Pitch(), 0.75f);
    const auto music = Sound::MusicButton::MusicChannel();
    ASSERT_TRUE(music);
    EXPECT_EQ(music->Object().Name(), "MusicPlayer");
    EXPECT_FLOAT_EQ(music->Pitch(), 1.0f);
    EXPECT_FLOAT_EQ(music->Volume(), 0.8f);
    EXPECT_TRUE(music->Loop());
}

TEST_F(SoundControls, QuickTapsOverlapAndEachIsRecordedWithTheChannelPitch) {
    ButtonOf("Snd").Click();
    ButtonOf("Snd").Click();
    EXPECT_EQ(Playing("tap").size(), 2u) << "a second tap does not cut the first off";
    SliderOf("SoundPitch").SetValue(1.0f);
    ButtonOf("Snd").Click();
    ASSERT_EQ(audio->VoicesOf("tap").size(), 3u);
    // Index 2 is the third tap, made after the slider moved to 1.0, hence 1.0 + 0.5.
    EXPECT_FLOAT_EQ(audio->VoicesOf("tap")[2].Pitch, 1.5f);

    const auto summary = Summary();
    EXPECT_EQ(summary["sound_tap_count"], 3);
    EXPECT_FLOAT_EQ(summary["sound_tap_avg_volume"].get<float>(), 1.0f);
    // The average comes to 1.0 only if each tap kept the pitch it was played with; using the final
    // pitch for all three would give 1.5.
    EXPECT_NEAR(summary["sound_tap_avg_pitch"].get<double>(), (0.75 + 0.75 + 1.5) / 3.0, 1e-6);
}

TEST_F(SoundControls, HeldSoundLoopsUntilReleasedThenEnds) {
    ButtonOf("Hold").Press();
    ASSERT_EQ(Playing("loop").size(), 1u);
    EXPECT_TRUE(Playing("loop")[0].Loop);
    // The fixture's clips last 2 seconds, so after 3 seconds a voice that did not loop would have
    // ended.
    StepSeconds(3.0);
    EXPECT_EQ(Playing("loop").size(), 1u) << "still looping past the clip's length";
    ButtonOf("Hold").Release();
    EXPECT_TRUE(Playing("loop").empty());
    ASSERT_EQ(Playing("end").size(), 1u);
    EXPECT_FALSE(Playing("end")[0].Loop);

    const auto summary = Summary();
    EXPECT_EQ(summary["sound_loop_count"], 1) << "the press is recorded, the ending is not";
    EXPECT_FALSE(summary.contains("sound_end_count"));
}

TEST_F(SoundControls, MusicButtonsToggleAndSwitchTheSharedChannel) {
    // Set before the first click, so both recorded plays of trackA carry volume 0.3 and the
    // average is exactly that.
    SliderOf("MusicVolume").SetValue(0.3f);
    ButtonOf("TrackA").Click();
    ASSERT_EQ(Playing("trackA").size(), 1u);
    ButtonOf("TrackA").Click();
    EXPECT_TRUE(Playing("trackA").empty()) << "pressing the playing track stops it";
    ButtonOf("TrackA").Click();
    EXPECT_EQ(Playing("trackA").size(), 1u);
    // Checked before any step, while the new voice has had no time to advance.
    EXPECT_EQ(audio->VoicesOf("trackA").back().Position, 0.0f) << "restarted from the beginning";
    // Moved while trackA is playing: its recorded average must stay at 1.0, and only trackB,
    // started afterwards, gets 0.75 + 0.5 = 1.25.
    SliderOf("MusicPitch").SetValue(0.75f);
    ButtonOf("TrackB").Click();
    EXPECT_TRUE(Playing("trackA").empty());
    ASSERT_EQ(Playing("trackB").size(), 1u);
    EXPECT_FLOAT_EQ(Playing("trackB")[0].Pitch, 1.25f);

    const auto summary = Summary();
    EXPECT_EQ(summary["music_trackA_count"], 2) << "the stop records nothing";
    EXPECT_FLOAT_EQ(summary["music_trackA_avg_volume"].get<float>(), 0.3f);
    EXPECT_FLOAT_EQ(summary["music_trackA_avg_pitch"].get<float>(), 1.0f);
    EXPECT_EQ(summary["music_trackB_count"], 1);
    EXPECT_FLOAT_EQ(summary["music_trackB_avg_pitch"].get<float>(), 1.25f);
}

TEST_F(SoundControls, OnlyTheButtonOfTheTrackPlayingShowsOn) {
    // Steps one frame before reading, so the buttons can catch up with the channel. Joining both
    // letters means two buttons on at once would show as "AB" and fail.
    auto shown = [&] {
        Step();
        return std::string(ButtonOf("TrackA").IsOn() ? "A" : "") + (ButtonOf("TrackB").IsOn() ? "B" : "");
    };
    EXPECT_EQ(shown(), "");
    ButtonOf("TrackA").Click();
    EXPECT_EQ(shown(), "A");
    ButtonOf("TrackB").Click();
    EXPECT_EQ(shown(), "B");
    Sound::MusicButton::MusicChannel()->Stop();
    EXPECT_EQ(shown(), "") << "a channel stopped elsewhere turns the button off";
}

TEST_F(SoundControls, ResetRecentresThroughTheSlidersOwnNotification) {
    std::vector<float> soundPitch;
    std::vector<float> musicPitch;
    std::vector<float> volume;
    // Subscribed after loading, so the initial values are not in the lists. The streams carry
    // pitches, not slider positions: recentring SoundPitch from 0.25 to 0.5 arrives as 1.0.
    auto a = Sound::SoundPitchSlider::OnPitchUpdate().Subscribe([&](float v) { soundPitch.push_back(v); });
    auto b = Sound::MusicPitchSlider::OnPitchUpdate().Subscribe([&](float v) { musicPitch.push_back(v); });
    auto c = Sound::MusicVolumeSlider::OnVolumeUpdate().Subscribe([&](float v) { volume.push_back(v); });
    ButtonOf("Reset").Click();
    EXPECT_EQ(soundPitch, std::vector<float>{1.0f});
    EXPECT_TRUE(musicPitch.empty()) << "a slider already at 0.5 does not notify";
    EXPECT_EQ(volume, std::vector<float>{0.5f});
    EXPECT_FLOAT_EQ(Get<Sound::SoundButton>("Snd")->Channel()->Pitch(), 1.0f);
    // The callbacks hold references to the local vectors, so they must be gone before the test
    // body returns.
    a.Dispose();
    b.Dispose();
    c.Dispose();
}

TEST_F(SoundControls, AButtonMadeLaterWaitsForTheNextSliderMove) {
    auto late = engine->CreateObject("Late");
    late->AddComponent<Platform::Runtime::Button>();
    auto button = late->AddComponent<Sound::SoundButton>();
    // The slider stands at 0.25, yet the new button has pitch 1.0 and not 0.75, as that value was
    // published before it subscribed.
    EXPECT_FLOAT_EQ(button->Channel()->Pitch(), 1.0f) << "the streams do not replay";
    SliderOf("SoundPitch").SetValue(0.0f);
    EXPECT_FLOAT_EQ(button->Channel()->Pitch(), 0.5f);
    late->Destroy();
    // Gives the engine a frame to carry out the destruction before the slider moves again.
    Step();
    SliderOf("SoundPitch").SetValue(0.9f); // a destroyed button's subscription has ended
    EXPECT_FLOAT_EQ(Get<Sound::SoundButton>("Snd")->Channel()->Pitch(), 1.4f);
}
