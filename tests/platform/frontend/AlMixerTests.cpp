/*
 * Plays generated sine tones through an AlMixer and judges the rendered samples by their peak and
 * their count of upward zero crossings, so loudness and pitch are checked without a sound card. On
 * the loopback device time moves only as far as the tests render, which is why some renders are
 * thrown away: they carry the voices past a moment that is not being measured. The last test has
 * no device at all, and there Update moves the voices instead.
 */
#include "AudioTestSignals.h"
#include "platform/frontend/AlMixer.h"

#include <gtest/gtest.h>

namespace Platform::Frontend {
namespace {

using namespace Testing;

constexpr int Rate = 44100;

class LoopbackMixer : public ::testing::Test {
protected:
    LoopbackMixer() : mixer(AlDevice::OpenLoopback(Rate)) {}

    // Turns a count of values into a count of frames: 88200 interleaved stereo values give 44100
    // frames. The view points into the vector, which must stay alive and keep its size while the
    // view is in use.
    PcmView View(const std::vector<std::int16_t>& samples, int channels = 1) {
        return PcmView{samples.data(), samples.size() / static_cast<std::size_t>(channels), channels, Rate};
    }
    std::vector<float> RenderLeft(double seconds) {
        return Left(mixer.Render(static_cast<int>(seconds * Rate)));
    }

    AlMixer mixer;
    // One period is 100 samples at this rate. The vector's address doubles as the clip's key in
    // Play and ForgetClip.
    std::vector<std::int16_t> tone = Sine(441.0, 1.0);
};

TEST_F(LoopbackMixer, APlayedClipIsHeardAndNothingElse) {
    EXPECT_EQ(Peak(RenderLeft(0.1)), 0.0f);
    const auto voice = mixer.Play(&tone, View(tone), {});
    ASSERT_NE(voice, AlMixer::NoVoice);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    const auto heard = RenderLeft(0.2);
    EXPECT_GT(Peak(heard), 0.1f);
    // 441 Hz over 0.2 s: about 88 periods.
    EXPECT_NEAR(UpwardCrossings(heard), 88, 3);
}

TEST_F(LoopbackMixer, PitchScalesTheFrequencyAtOnce) {
    // The three renders use up 0.2, 0.3 and 0.1 s of the clip, 0.6 s in all, so the one-second
    // tone never runs out while it is being counted.
    const auto voice = mixer.Play(&tone, View(tone), {});
    const int normal = UpwardCrossings(RenderLeft(0.2));
    mixer.Set(voice, {1.0f, 1.5f, false});
    const int raised = UpwardCrossings(RenderLeft(0.2));
    // About 88 crossings become about 132; the tolerance of 0.06 is worth some five crossings.
    EXPECT_NEAR(static_cast<double>(raised) / normal, 1.5, 0.06);
    mixer.Set(voice, {1.0f, 0.5f, false});
    const int lowered = UpwardCrossings(RenderLeft(0.2));
    EXPECT_NEAR(static_cast<double>(lowered) / normal, 0.5, 0.06);
}

TEST_F(LoopbackMixer, VolumeChangeIsHeardAtOnce) {
    const auto voice = mixer.Play(&tone, View(tone), {});
    RenderLeft(0.05);
    const float full = Peak(RenderLeft(0.1));
    mixer.Set(voice, {0.25f, 1.0f, false});
    RenderLeft(0.02); // the gain glides over a few milliseconds
    const float quiet = Peak(RenderLeft(0.1));
    EXPECT_NEAR(quiet / full, 0.25f, 0.03f);
}

TEST_F(LoopbackMixer, QuickOneShotsOverlap) {
    mixer.Play(&tone, View(tone), {});
    RenderLeft(0.05);
    const float single = Peak(RenderLeft(0.05));
    mixer.Play(&tone, View(tone), {});
    EXPECT_EQ(mixer.PlayingVoices(), 2u);
    // The second copy starts 0.1 s (44.1 periods) later: the sum peaks near 1.9 times one copy.
    const float both = Peak(RenderLeft(0.1));
    // Two equal sines a tenth of a period apart add up to 2 cos(18°), about 1.90 times one of
    // them. A second Play that replaced the first would stay near 1.0, well under the bound.
    EXPECT_GT(both, 1.6f * single);
}

TEST_F(LoopbackMixer, AStoppedLoopFallsSilent) {
    const auto voice = mixer.Play(&tone, View(tone), {1.0f, 1.0f, true});
    RenderLeft(1.5);
    EXPECT_TRUE(mixer.IsPlaying(voice)) << "a loop outlives its clip";
    EXPECT_GT(Peak(RenderLeft(0.1)), 0.1f);
    mixer.Stop(voice);
    // The voice counts as stopped at once, but the output is given 0.02 s to fade before exact
    // silence is demanded.
    EXPECT_FALSE(mixer.IsPlaying(voice));
    RenderLeft(0.02);
    EXPECT_EQ(Peak(RenderLeft(0.1)), 0.0f);
}

TEST_F(LoopbackMixer, APauseHoldsEverythingButTheOneShotsItSetOff) {
    const auto loop = mixer.Play(&tone, View(tone), {1.0f, 1.0f, true});
    const auto tap = mixer.Play(&tone, View(tone), {});
    RenderLeft(0.1);
    // This Update separates the two kinds of one-shot: the tap started before it and is held by
    // the pause, while the ending clip starts after it and plays on. Without it the tap could not
    // be told from a sound set off by the pause.
    mixer.Update(0.1);
    // Going to the background lets go of a held sound: its ending clip starts, then the pause.
    const std::vector<std::int16_t> ending = Sine(882.0, 0.3, Rate, 0.1); // quieter than the tap
    mixer.Stop(loop);
    const auto endClip = mixer.Play(&ending, View(ending), {});
    mixer.SetPaused(true);
    const float heard = Peak(RenderLeft(0.2));
    EXPECT_GT(heard, 0.03f) << "the ending clip plays at once";
    EXPECT_LT(heard, 0.15f) << "and nothing else";
    // With the 0.2 s above this makes 0.4 s, longer than the 0.3 s ending clip.
    RenderLeft(0.2);
    EXPECT_FALSE(mixer.IsPlaying(endClip));
    EXPECT_EQ(Peak(RenderLeft(0.1)), 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(tap)) << "held where it was";
    const double at = mixer.Position(tap);
    mixer.SetPaused(false);
    EXPECT_GT(Peak(RenderLeft(0.1)), 0.1f);
    EXPECT_NEAR(mixer.Position(tap), at + 0.1, 0.03);
}

TEST_F(LoopbackMixer, AOneShotEndsAfterItsClipAndItsSourceIsReused) {
    const auto first = mixer.Play(&tone, View(tone), {});
    RenderLeft(1.1);
    EXPECT_FALSE(mixer.IsPlaying(first));
    // A step of zero length is enough for the finished voice to leave the count.
    mixer.Update(0);
    EXPECT_EQ(mixer.PlayingVoices(), 0u);
    const auto second = mixer.Play(&tone, View(tone), {});
    // A voice number is not handed out again here, so an old number cannot act on the new sound.
    EXPECT_NE(second, first);
    EXPECT_GT(Peak(RenderLeft(0.1)), 0.1f);
}

TEST_F(LoopbackMixer, StereoClipsAndOutOfRangeSettingsPlay) {
    std::vector<std::int16_t> stereo;
    for (auto s : tone) {
        stereo.push_back(s);
        stereo.push_back(0);
    }
    mixer.Play(&stereo, View(stereo, 2), {1.0f, 0.0f, false});
    // Negative volume and pitch still yield a voice; the check below asks only for finite samples,
    // not for a certain level.
    mixer.Play(&tone, View(tone), {-1.0f, -3.0f, false});
    EXPECT_EQ(mixer.PlayingVoices(), 2u);
    const auto mix = mixer.Render(Rate / 10);
    EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](float s) { return std::isfinite(s); }));
}

TEST_F(LoopbackMixer, UnplayablePcmGivesNoVoice) {
    std::vector<std::int16_t> empty;
    EXPECT_EQ(mixer.Play(&empty, View(empty), {}), AlMixer::NoVoice);
    // The data is real and the frame count fits it (44100 / 4 = 11025), so the four channels are
    // the only reason for refusal.
    EXPECT_EQ(mixer.Play(&tone, PcmView{tone.data(), tone.size() / 4, 4, Rate}, {}), AlMixer::NoVoice);
}

TEST_F(LoopbackMixer, AForgottenClipStopsItsVoices) {
    const auto voice = mixer.Play(&tone, View(tone), {1.0f, 1.0f, true});
    mixer.ForgetClip(&tone);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    RenderLeft(0.02);
    EXPECT_EQ(Peak(RenderLeft(0.05)), 0.0f);
}

TEST(SilentMixer, KeepsTheTimingOfVoices) {
    AlMixer mixer(nullptr);
    const auto tone = Sine(441.0, 1.0);
    const PcmView view{tone.data(), tone.size(), 1, Rate};
    const auto shot = mixer.Play(&tone, view, {1.0f, 2.0f, false});
    const auto loop = mixer.Play(&tone, view, {});
    // Started as a one-shot and made a loop before its end, which is what lets it survive the 5.6
    // s that follow.
    mixer.Set(loop, {1.0f, 1.0f, true});
    // At pitch 2 these 0.4 s cover 0.8 s of the clip, so the shot is still sounding.
    mixer.Update(0.4);
    EXPECT_TRUE(mixer.IsPlaying(shot));
    mixer.Update(0.2); // 0.6 s at pitch 2 covers the whole second
    EXPECT_FALSE(mixer.IsPlaying(shot));
    mixer.Update(5.0);
    EXPECT_TRUE(mixer.IsPlaying(loop));
    EXPECT_EQ(mixer.PlayingVoices(), 1u);
    EXPECT_TRUE(mixer.Render(100).empty());
}

} // namespace
} // namespace Platform::Frontend
