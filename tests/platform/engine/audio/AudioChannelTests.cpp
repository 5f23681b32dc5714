/*
 * Exercises the AudioChannel component against an output that plays nothing but records the voices
 * started on it. A channel starts voices through the installed output, engine steps advance them,
 * and the tests read the record to see volume, pitch, looping and how a voice ended. The clip
 * cache, the clip directory and the installed output are reached through static calls and outlive
 * a test, so the fixture resets the clips before and after and installs a fresh output at the
 * start. Clip loading from disk and clip name checks are covered here too.
 */
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioChannel.h"
#include "platform/engine/audio/AudioClips.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/audio/NullAudioOutput.h"
#include "support/TempDir.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>

using namespace Platform::Runtime;

namespace {

class AudioChannelTest : public ::testing::Test {
protected:
    AudioChannelTest() {
        RegisterAudioTypes(ComponentRegistry::Global());
        // Clips cached by an earlier test would otherwise still answer Load.
        AudioClips::Clear();
        // The same output is now used by the channels, and keeping the pointer lets a test inspect
        // what they started.
        out = AudioSystem::InstallNullOutput();
        // "tone" lasts 1 s and "blip" 0.5 s. The timing in the tests below is worked out from
        // these lengths.
        AudioClips::Add(AudioClip::CreateSilent("tone", 1.0f, 1000));
        AudioClips::Add(AudioClip::CreateSilent("blip", 0.5f, 1000));
    }
    ~AudioChannelTest() override {
        AudioClips::Clear();
        // One test points the clips at its temporary folder, and later tests must not look there.
        AudioClips::SetDirectory(std::nullopt);
    }

    Ref<AudioChannel> NewChannel(const char* name = "Speaker") {
        auto object = engine.CreateObject(name);
        return object->AddComponent<AudioChannel>();
    }

    // Loads a one-scene build list from JSON text; the load completes on the next frame.
    void LoadScene(const std::string& json) {
        engine.Scenes().SetBuildList({"audio"});
        engine.Scenes().AddSceneSource("audio", json);
        engine.Scenes().LoadScene("audio");
        engine.Step(0.0);
    }

    void Steps(int count, double delta) {
        for (int i = 0; i < count; ++i) {
            engine.Step(delta);
        }
    }

    Engine engine;
    std::shared_ptr<NullAudioOutput> out;
};

} // namespace

TEST_F(AudioChannelTest, OneShotsOverlapAndEndAfterLengthOverPitch) {
    auto channel = NewChannel();
    channel->SetPitch(2.0f);
    channel->SetVolume(0.8f);
    channel->PlayOneShot(AudioClips::Load("tone"));
    engine.Step(0.25);
    // By now the first voice is 0.25 x 2 = 0.5 s into its clip. The second starts beside it, at
    // the channel volume times its own scale: 0.8 x 0.5 = 0.4.
    channel->PlayOneShot(AudioClips::Load("tone"), 0.5f);

    ASSERT_EQ(out->PlayingCount(), 2u);
    EXPECT_TRUE(channel->IsPlaying());
    // A copy of the record, so the values stay as they were at this moment.
    const auto voices = out->Voices();
    EXPECT_FLOAT_EQ(voices[0].Volume, 0.8f);
    EXPECT_FLOAT_EQ(voices[1].Volume, 0.4f);
    EXPECT_FLOAT_EQ(voices[1].Pitch, 2.0f);
    EXPECT_FALSE(voices[0].Loop || voices[1].Loop);

    // 1 s at pitch 2 lasts 0.5 s: the first ends on the next frame, the second a frame later.
    engine.Step(0.25);
    EXPECT_EQ(out->PlayingCount(), 1u);
    engine.Step(0.25);
    EXPECT_EQ(out->PlayingCount(), 0u);
    EXPECT_FALSE(channel->IsPlaying());
}

TEST_F(AudioChannelTest, PlayRestartsLoopsAndFollowsVolumeAndPitch) {
    auto channel = NewChannel();
    channel->SetClip(AudioClips::Load("tone"));
    channel->SetLoop(true);
    channel->Play();
    // The one-shot does not take over the channel's loop setting: it ends after 0.5 s, while the
    // clip keeps looping.
    channel->PlayOneShot(AudioClips::Load("blip"));
    Steps(10, 0.25); // 2.5 s of a 1 s loop
    EXPECT_TRUE(channel->IsPlaying());
    EXPECT_NEAR(channel->PlaybackPosition(), 0.5f, 1e-4f);

    channel->Play(); // from the start again, on a new voice
    EXPECT_FLOAT_EQ(channel->PlaybackPosition(), 0.0f);
    // The blip ended long ago and Play stopped the old loop, which leaves the new voice alone. The
    // old one stays in the record, marked as stopped.
    EXPECT_EQ(out->PlayingCount(), 1u);
    EXPECT_TRUE(out->Voices()[0].Stopped);

    channel->SetPitch(1.5f);
    channel->SetVolume(2.0f); // clamped
    // A NaN pitch is ignored and the channel keeps 1.5, both in its own field and on the playing
    // voice.
    channel->SetPitch(std::nanf(""));
    // at() throws when no voice is playing, so a failure shows up as an error instead of undefined
    // behaviour.
    const auto* live = out->Find(out->PlayingVoices().at(0).Id);
    EXPECT_FLOAT_EQ(live->Pitch, 1.5f);
    EXPECT_FLOAT_EQ(live->Volume, 1.0f);
    EXPECT_FLOAT_EQ(channel->Pitch(), 1.5f);

    // The change reaches the voice already playing, which then runs to its end instead of wrapping
    // again.
    channel->SetLoop(false);
    Steps(3, 0.25); // 1.125 s of clip at pitch 1.5: over
    EXPECT_FALSE(channel->IsPlaying());
}

TEST_F(AudioChannelTest, StopAndDestroyEndEverySound) {
    auto channel = NewChannel();
    channel->SetClip(AudioClips::Load("tone"));
    channel->Play();
    channel->PlayOneShot(AudioClips::Load("blip"));
    // Stop ends the one-shots as well as the channel's own clip.
    channel->Stop();
    EXPECT_EQ(out->PlayingCount(), 0u);
    EXPECT_FALSE(channel->IsPlaying());

    channel->Play();
    channel->PlayOneShot(AudioClips::Load("blip"));
    channel->Object().Destroy();
    // After this step the destroyed channel's reference tests false and its voices have ended with
    // it.
    engine.Step(0.01);
    EXPECT_FALSE(channel);
    EXPECT_EQ(out->PlayingCount(), 0u);
}

TEST_F(AudioChannelTest, NothingToPlayIsHarmless) {
    ScopedLogCapture log;
    auto channel = NewChannel("Mute");
    // Without a clip Play does nothing, while a null one-shot logs a warning that names the
    // object. Neither starts a voice.
    channel->Play();
    channel->PlayOneShot(nullptr);
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_EQ(out->StartedCount(), 0u);
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "PlayOneShot was called with a null AudioClip on 'Mute'"));
}

TEST_F(AudioChannelTest, SceneFieldsNameClipsAndPlayOnAwake) {
    ScopedLogCapture log;
    // Only Music can start: Quiet turns playOnAwake off and Broken has no usable clip.
    LoadScene(R"({"objects": [
        {"name": "Music", "components": [{"type": "AudioChannel", "fields":
            {"clip": "tone", "volume": 0.5, "pitch": 1.25, "loop": true, "playOnAwake": true}}]},
        {"name": "Quiet", "components": [{"type": "AudioChannel", "fields":
            {"clip": "blip", "playOnAwake": false}}]},
        {"name": "Broken", "components": [{"type": "AudioChannel", "fields":
            {"clip": "no-such-sound", "volume": 0.25}}]}]})");

    // The voice count has to be right before the first voice is read by index.
    ASSERT_EQ(out->StartedCount(), 1u);
    const auto& voice = out->Voices()[0];
    EXPECT_EQ(voice.ClipName, "tone");
    EXPECT_FLOAT_EQ(voice.Volume, 0.5f);
    EXPECT_FLOAT_EQ(voice.Pitch, 1.25f);
    EXPECT_TRUE(voice.Loop);

    auto quiet = engine.FindObject("Quiet")->GetComponent<AudioChannel>();
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->Clip()->Name(), "blip");
    EXPECT_FALSE(quiet->IsPlaying());

    // The bad clip is reported with its place; the other fields of that channel still load.
    auto broken = engine.FindObject("Broken")->GetComponent<AudioChannel>();
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->Clip());
    EXPECT_FLOAT_EQ(broken->Volume(), 0.25f);
    // The count of one shows that the failed clip is not reported a second time when the channel
    // wakes.
    EXPECT_EQ(log->Count(LogLevel::Error, "no-such-sound"), 1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "clip"));
}

TEST_F(AudioChannelTest, ClipsLoadOnceFromTheAudioFolder) {
    // The clips folder inside a folder of its own, so the file beside it is this test's too.
    const TestSupport::TempDir temp("zimble-clips");
    const std::filesystem::path dir = temp.Path() / "audio";
    std::filesystem::create_directories(dir);
    AudioClips::SetDirectory(dir);
    {
        // 4 frames of mono 16-bit at 8 kHz.
        const unsigned char wav[] = {'R', 'I', 'F',  'F',  44, 0, 0, 0, 'W', 'A', 'V', 'E',  'f',
                                     'm', 't', ' ',  16,   0,  0, 0, 1, 0,   1,   0,   0x40, 0x1F,
                                     0,   0,   0x80, 0x3E, 0,  0, 2, 0, 16,  0,   'd', 'a',  't',
                                     'a', 8,   0,    0,    0,  1, 0, 2, 0,   3,   0,   4,    0};
        std::ofstream(dir / "beep.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav), sizeof wav);
        // The file holds the opening tag and nothing more, so it exists but cannot be parsed.
        std::ofstream(dir / "torn.wav", std::ios::binary) << "RIFF";
        // A valid clip placed beside the clips folder. If "../outside" were simply joined to the
        // folder it would load, so its refusal below comes from the name check and not from a
        // missing file.
        std::ofstream(dir.parent_path() / "outside.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav), sizeof wav);
    }
    ScopedLogCapture log;
    auto beep = AudioClips::Load("beep");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep->Name(), "beep");
    EXPECT_EQ(beep->Frequency(), 8000);
    EXPECT_FLOAT_EQ(beep->Length(), 4.0f / 8000);
    // Pointer equality shows that the second call returned the cached clip rather than reading the
    // file again.
    EXPECT_EQ(AudioClips::Load("beep"), beep);

    // Each failure is logged once, with the file and the reason.
    EXPECT_FALSE(AudioClips::Load("torn"));
    EXPECT_FALSE(AudioClips::Load("torn"));
    EXPECT_EQ(log->Count(LogLevel::Error, "torn.wav"), 1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "not a RIFF/WAVE file"));
    EXPECT_FALSE(AudioClips::Load("missing"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "missing.wav"));

    // Names never leave the folder.
    for (const char* name : {"../outside", "sub/beep", "..", "", "a\\b"}) {
        // TryLoad hands its reason to the caller through this string.
        std::string error;
        EXPECT_FALSE(AudioClips::TryLoad(name, error)) << name;
        EXPECT_NE(error.find("invalid audio clip name"), std::string::npos) << error;
    }
    std::filesystem::remove(dir.parent_path() / "outside.wav");
    std::filesystem::remove_all(dir);
}

TEST_F(AudioChannelTest, ReplacingTheOutputLeavesOldVoicesBehind) {
    auto channel = NewChannel();
    channel->SetClip(AudioClips::Load("tone"));
    channel->SetLoop(true);
    channel->Play();
    // The looping voice belongs to the previous output, so from here the channel no longer counts
    // as playing.
    auto next = AudioSystem::InstallNullOutput();
    EXPECT_FALSE(channel->IsPlaying());
    // The new pitch does not reach the abandoned voice, which stays at 1. The channel remembers it
    // and applies it to the next voice, started on the new output.
    channel->SetPitch(2.0f);
    EXPECT_FLOAT_EQ(out->Voices()[0].Pitch, 1.0f);
    channel->Play();
    EXPECT_EQ(next->PlayingCount(), 1u);
    EXPECT_FLOAT_EQ(next->Voices()[0].Pitch, 2.0f);
}

TEST_F(AudioChannelTest, VoicesHoldWhileTheApplicationIsPaused) {
    auto channel = NewChannel();
    channel->SetClip(AudioClips::Load("tone"));
    channel->Play();
    engine.Step(0.25);
    engine.NotifyApplicationPause(true);
    // These steps add up to 1 s, enough to end the clip if voices still advanced. The position
    // stays at 0.25 and continues to 0.5 after the resume.
    Steps(4, 0.25);
    EXPECT_TRUE(out->Paused());
    EXPECT_FLOAT_EQ(channel->PlaybackPosition(), 0.25f);
    engine.NotifyApplicationPause(false);
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(channel->PlaybackPosition(), 0.5f);
}
