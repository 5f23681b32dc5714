/*
 * Checks OpenAlAudioOutput at three levels: opened on a machine without a sound device, driven
 * directly on a loopback device, and driven by the engine's AudioChannel as a game would. On
 * loopback, sound is pulled out by rendering and judged by its peak and upward crossings, so each
 * test decides how far the voices advance. The channel tests install the same output in the static
 * AudioSystem, and their fixture takes it out again at the end.
 */
#include "AudioTestSignals.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioChannel.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/frontend/OpenAlAudioOutput.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace Platform::Frontend {
namespace {

using namespace Testing;
using Runtime::AudioClip;
using Runtime::PcmData;

constexpr int Rate = 44100;

// Both formats come from the same integer samples, so any difference heard between them arises in
// the output. Dividing by 32767 maps the largest sample to exactly 1.0. The integer path leaves
// Format at its default.
std::shared_ptr<AudioClip> ToneClip(std::string name, double frequency, double seconds,
                                    bool asFloat = false) {
    PcmData data;
    data.SampleRate = Rate;
    data.Channels = 1;
    const auto samples = Sine(frequency, seconds, Rate);
    if (asFloat) {
        data.Format = Runtime::SampleFormat::Float32;
        for (auto s : samples) {
            data.FloatSamples.push_back(s / 32767.0f);
        }
    } else {
        data.Int16Samples = samples;
    }
    return AudioClip::Create(std::move(name), std::move(data));
}

TEST(OpenAlAudioOutput, WithoutASoundDeviceRunsSilentAfterOneWarning) {
    Runtime::ScopedLogCapture log;
    // Capturing has to start before the output is opened, since the libraries print while they
    // look for a card.
    testing::internal::CaptureStderr();
    // Printed first as a control: if it were missing from the captured text, the absence of
    // library lines below would prove nothing.
    std::fputs("a line of ours\n", stderr);
    auto output = OpenAlAudioOutput::OpenDefault();
    // Ends the capture before the possible skip, so stderr is restored on either path.
    const std::string terminal = testing::internal::GetCapturedStderr();
    if (!output->IsSilent()) {
        GTEST_SKIP() << "this machine has a sound device";
    }
    EXPECT_EQ(log->Count(Runtime::LogLevel::Warning, "without sound"), 1);
    // The sound libraries' search for a card is not the player's business; other lines stay.
    EXPECT_EQ(terminal.find("ALSA lib"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("AL lib"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("a line of ours"), std::string::npos) << terminal;
    // Voices keep their timing, so the game behaves as with sound.
    const auto clip = ToneClip("beep", 441, 0.5);
    const auto voice = output->Start({clip, 1.0f, 1.0f, false});
    ASSERT_NE(voice, Runtime::NoVoice);
    output->Update(0.3f);
    EXPECT_TRUE(output->IsPlaying(voice));
    EXPECT_NEAR(output->Position(voice), 0.3f, 1e-4f);
    // Makes 0.6 s in total, past the end of the 0.5 s clip.
    output->Update(0.3f);
    EXPECT_FALSE(output->IsPlaying(voice));
    EXPECT_EQ(output->Start({nullptr, 1.0f, 1.0f, false}), Runtime::NoVoice);
    // Starting and updating voices on the silent output has not repeated the warning.
    EXPECT_EQ(log->Count(Runtime::LogLevel::Warning, "without sound"), 1);
}

class LoopbackOutput : public ::testing::Test {
protected:
    std::vector<float> RenderLeft(double seconds) {
        return Left(output->Render(static_cast<int>(seconds * Rate)));
    }

    std::shared_ptr<OpenAlAudioOutput> output = OpenAlAudioOutput::OpenLoopback(Rate);
};

TEST_F(LoopbackOutput, FloatAndIntegerClipsSoundAlike) {
    const auto ints = ToneClip("ints", 441, 1.0);
    const auto floats = ToneClip("floats", 441, 1.0, true);
    const auto a = output->Start({ints, 1.0f, 1.0f, false});
    const auto first = RenderLeft(0.2);
    output->Stop(a);
    // Lets the stopped clip fade out, so that it does not add to the second measurement.
    RenderLeft(0.05);
    output->Start({floats, 1.0f, 1.0f, false});
    const auto second = RenderLeft(0.2);
    EXPECT_NEAR(Peak(second), Peak(first), 0.01f);
    // Equality can be exact because both renders start at the beginning of the same tone and have
    // the same length.
    EXPECT_EQ(UpwardCrossings(second), UpwardCrossings(first));
}

TEST_F(LoopbackOutput, PitchAtOrBelowZeroAndPauseHoldTheVoice) {
    const auto clip = ToneClip("hold", 441, 1.0);
    const auto voice = output->Start({clip, 1.0f, 1.0f, false});
    RenderLeft(0.25);
    // Pitch zero acts as a hold, not an end: the output goes silent, but the voice still counts as
    // playing and keeps its position, about 0.25 s in.
    output->SetPitch(voice, 0.0f);
    const float held = output->Position(voice);
    RenderLeft(0.02);
    EXPECT_EQ(Peak(RenderLeft(0.1)), 0.0f);
    EXPECT_TRUE(output->IsPlaying(voice));
    EXPECT_NEAR(output->Position(voice), held, 0.03f);
    output->SetPitch(voice, 1.0f);
    EXPECT_GT(Peak(RenderLeft(0.1)), 0.1f);
    output->Update(0.1f); // a frame has passed since it started: the pause holds it
    output->SetPaused(true);
    RenderLeft(0.02);
    EXPECT_EQ(Peak(RenderLeft(0.1)), 0.0f);
    EXPECT_TRUE(output->IsPlaying(voice));
    output->SetPaused(false);
    EXPECT_GT(Peak(RenderLeft(0.1)), 0.1f);
}

TEST_F(LoopbackOutput, LoopFlagFollowsAtOnceAndEndedVoicesAreIgnored) {
    const auto clip = ToneClip("short", 441, 0.2);
    const auto voice = output->Start({clip, 1.0f, 1.0f, true});
    // Two and a half passes of the 0.2 s clip, so only a loop can still be playing.
    RenderLeft(0.5);
    EXPECT_TRUE(output->IsPlaying(voice));
    // At most one pass, 0.2 s, is left once the flag is cleared, and the next render of 0.3 s
    // covers it.
    output->SetLoop(voice, false);
    RenderLeft(0.3);
    EXPECT_FALSE(output->IsPlaying(voice));
    // No time passes here; the step lets the output drop the finished voice before the count is
    // read.
    output->Update(0.0f);
    EXPECT_EQ(output->PlayingVoices(), 0u);
    // Calls naming a finished voice change nothing.
    output->SetVolume(voice, 0.5f);
    output->SetLoop(voice, true);
    output->Stop(voice);
    EXPECT_FALSE(output->IsPlaying(voice));
    // A voice that has ended reports position zero, not the place where it stopped.
    EXPECT_EQ(output->Position(voice), 0.0f);
}

// The engine's audio model on the loopback output: what a sound button does when tapped.
class ChannelOnLoopback : public LoopbackOutput {
protected:
    ChannelOnLoopback() {
        // Installed before the channel exists, so whatever the channel plays goes to the loopback
        // device.
        Runtime::AudioSystem::SetOutput(output);
        auto object = engine.CreateObject("SoundButton");
        channel = object->AddComponent<Runtime::AudioChannel>();
        // Switched off before the first Step, so the tests begin in silence and start the sound
        // themselves.
        channel->SetPlayOnAwake(false);
        channel->SetClip(ToneClip("tap", 441, 1.0));
        engine.Step(1.0 / 60);
    }
    // The output setting is static and would otherwise reach into the next test. This body runs
    // before the engine and channel are destroyed, and the base fixture's output outlives both.
    ~ChannelOnLoopback() override { Runtime::AudioSystem::SetOutput(nullptr); }

    Runtime::Engine engine;
    Runtime::Ref<Runtime::AudioChannel> channel;
};

// The window's sound ends with the window: channels still holding the output (until the engine
// goes) find it closed and silent, and playing again is quiet, not a fault.
TEST_F(ChannelOnLoopback, AClosedOutputFallsSilentAtOnceWhoeverStillHoldsIt) {
    channel->SetLoop(true);
    channel->Play();
    engine.Step(1.0 / 60);
    ASSERT_GT(Peak(RenderLeft(0.1)), 0.1f);
    output->Close();
    EXPECT_TRUE(output->IsSilent());
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_EQ(output->PlayingVoices(), 0u);
    EXPECT_TRUE(output->Render(100).empty()) << "no device is left to render";
    // Nothing is expected of these last calls except that they return: playing on a closed output
    // and closing it a second time must both be harmless.
    channel->Play();
    engine.Step(1.0 / 60);
    output->Close();
}

TEST_F(ChannelOnLoopback, ATapIsHeardAndTwoQuickTapsOverlap) {
    EXPECT_EQ(Peak(RenderLeft(0.05)), 0.0f);
    channel->PlayOneShot(channel->Clip());
    RenderLeft(0.05);
    const float one = Peak(RenderLeft(0.05));
    EXPECT_GT(one, 0.1f);
    engine.Step(1.0 / 60);
    channel->PlayOneShot(channel->Clip());
    EXPECT_EQ(output->PlayingVoices(), 2u);
    // The second tap starts 0.1 s, or 44.1 periods, after the first, so the two nearly line up and
    // peak at about 1.9 times one tap.
    EXPECT_GT(Peak(RenderLeft(0.1)), 1.6f * one);
}

TEST_F(ChannelOnLoopback, ASliderPitchIsHeardInTheSameFrame) {
    channel->SetLoop(true);
    channel->Play();
    const int normal = UpwardCrossings(RenderLeft(0.2));
    // No engine step comes between this and the render, so the new pitch must reach the playing
    // voice directly: about 88 crossings become 132.
    channel->SetPitch(1.5f);
    const int raised = UpwardCrossings(RenderLeft(0.2));
    EXPECT_NEAR(static_cast<double>(raised) / normal, 1.5, 0.06);
}

TEST_F(ChannelOnLoopback, AStoppedLoopFallsSilentAndPauseHoldsIt) {
    channel->SetLoop(true);
    channel->Play();
    // Longer than the one-second clip, so the sound heard next proves that the channel loops.
    RenderLeft(1.2);
    engine.Step(1.0 / 60);
    EXPECT_GT(Peak(RenderLeft(0.1)), 0.1f);
    engine.NotifyApplicationPause(true);
    engine.Step(1.0 / 60);
    RenderLeft(0.02);
    EXPECT_EQ(Peak(RenderLeft(0.1)), 0.0f);
    engine.NotifyApplicationPause(false);
    engine.Step(1.0 / 60);
    EXPECT_GT(Peak(RenderLeft(0.1)), 0.1f);
    channel->Stop();
    engine.Step(1.0 / 60);
    RenderLeft(0.02);
    EXPECT_EQ(Peak(RenderLeft(0.2)), 0.0f);
    EXPECT_FALSE(channel->IsPlaying());
    // Application state is static, so the pause notifications sent above are cleared for the tests
    // that follow.
    Runtime::Application::Reset();
}

} // namespace
} // namespace Platform::Frontend
