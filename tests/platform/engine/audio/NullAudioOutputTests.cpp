/*
 * Tests the silent audio output on its own, with time passed in directly through Update. Start
 * takes a clip, volume, pitch and loop flag and returns an id, which the other calls use to query
 * or change the voice. A playing voice moves through its clip by time times pitch. Ended voices
 * stay in the record until Clear, so a test can still ask how they ended.
 */
#include "platform/engine/audio/NullAudioOutput.h"

#include <gtest/gtest.h>

using namespace Platform::Runtime;

namespace {
std::shared_ptr<AudioClip> OneSecond(const char* name = "beep") {
    return AudioClip::CreateSilent(name, 1.0f, 1000);
}
} // namespace

TEST(NullAudioOutput, VoicesOverlapAndEachEndsAfterItsLengthOverPitch) {
    NullAudioOutput out;
    const VoiceId normal = out.Start({OneSecond(), 1.0f, 1.0f, false});
    out.Update(0.25f);
    const VoiceId fast = out.Start({OneSecond(), 0.5f, 2.0f, false});
    EXPECT_EQ(out.PlayingCount(), 2u);

    out.Update(0.45f); // fast at 0.9 s of its clip, normal at 0.7 s
    EXPECT_TRUE(out.IsPlaying(fast));
    EXPECT_FLOAT_EQ(out.Position(fast), 0.9f);
    // The fast voice reaches 0.9 + 0.1 x 2 = 1.1 s and ends, while the normal one is at 0.8 s.
    out.Update(0.1f);
    EXPECT_FALSE(out.IsPlaying(fast));
    EXPECT_TRUE(out.IsPlaying(normal));
    out.Update(0.25f);
    EXPECT_FALSE(out.IsPlaying(normal));
    EXPECT_EQ(out.StartedCount(), 2u);
    // Stopped marks voices ended by a Stop call; this one ran out by itself.
    EXPECT_FALSE(out.Find(normal)->Stopped);
}

TEST(NullAudioOutput, LoopingVoiceWrapsAndStopsOnlyWhenTold) {
    NullAudioOutput out;
    const VoiceId loop = out.Start({OneSecond("hum"), 1.0f, 1.5f, true});
    for (int i = 0; i < 10; ++i) {
        out.Update(0.3f);
    }
    EXPECT_TRUE(out.IsPlaying(loop));
    EXPECT_NEAR(out.Position(loop), 0.5f, 1e-4f); // 4.5 s of clip played
    // From 0.5 s the next update adds 0.4 x 1.5 = 0.6 s. With looping off, passing 1 s ends the
    // voice instead of wrapping it.
    out.SetLoop(loop, false);
    out.Update(0.4f);
    EXPECT_FALSE(out.IsPlaying(loop));

    const VoiceId again = out.Start({OneSecond("hum"), 1.0f, 1.0f, true});
    out.Stop(again);
    EXPECT_FALSE(out.IsPlaying(again));
    EXPECT_TRUE(out.Find(again)->Stopped);
    // The record is searched by clip name and includes ended voices.
    EXPECT_EQ(out.VoicesOf("hum").size(), 2u);
}

TEST(NullAudioOutput, HoldsPositionWhenPausedOrAtNonPositivePitch) {
    NullAudioOutput out;
    const VoiceId voice = out.Start({OneSecond(), 1.0f, 1.0f, false});
    // At pitch 0 the voice makes no progress, but it still counts as playing.
    const VoiceId still = out.Start({OneSecond(), 1.0f, 0.0f, false});
    out.SetPaused(true);
    out.Update(5.0f);
    EXPECT_FLOAT_EQ(out.Position(voice), 0.0f);
    out.SetPaused(false);
    out.Update(0.5f);
    EXPECT_FLOAT_EQ(out.Position(voice), 0.5f);
    EXPECT_TRUE(out.IsPlaying(still));
    EXPECT_FLOAT_EQ(out.Position(still), 0.0f);
}

TEST(NullAudioOutput, IgnoresCallsOnUnknownOrEndedVoices) {
    NullAudioOutput out;
    // Starting without a clip gives the NoVoice id instead of a voice.
    EXPECT_EQ(out.Start({nullptr, 1.0f, 1.0f, false}), NoVoice);
    const VoiceId voice = out.Start({OneSecond(), 1.0f, 1.0f, false});
    out.Stop(voice);
    // The voice has ended, so later changes leave its recorded values as they were.
    out.SetVolume(voice, 0.1f);
    out.SetPitch(voice, 3.0f);
    out.SetPitch(999, 3.0f);
    out.Stop(NoVoice);
    EXPECT_FLOAT_EQ(out.Find(voice)->Volume, 1.0f);
    EXPECT_FLOAT_EQ(out.Find(voice)->Pitch, 1.0f);
    EXPECT_FALSE(out.IsPlaying(999));
}

TEST(NullAudioOutput, ClearStartsAFreshRecordAndAHeldVoiceMovesOnOnceItsPitchIsRaised) {
    NullAudioOutput out;
    const VoiceId cleared = out.Start({OneSecond(), 1.0f, 1.0f, false});
    out.Clear();
    const VoiceId fresh = out.Start({OneSecond(), 1.0f, 1.0f, false});
    out.Update(0.6f);
    EXPECT_FLOAT_EQ(out.Position(fresh), 0.6f) << "advanced once per update, whatever was cleared";
    // The old id stays dead although a new voice is playing, so ids are not handed out again after
    // Clear.
    EXPECT_FALSE(out.IsPlaying(cleared));
    EXPECT_EQ(out.StartedCount(), 1u);

    for (int i = 0; i < 3; ++i) {
        out.Stop(out.Start({OneSecond(), 1.0f, 1.0f, false})); // ended history before the live ones
    }
    const VoiceId held = out.Start({OneSecond(), 1.0f, 0.0f, false});
    out.Update(0.5f);
    out.SetPitch(held, 1.0f);
    // The held voice stayed at 0 through the previous update and now gains 0.25 s. The fresh voice
    // passed its end at 0.6 + 0.5 = 1.1 s, so one voice is left.
    out.Update(0.25f);
    EXPECT_FLOAT_EQ(out.Position(held), 0.25f) << "a voice held at pitch 0 is still advanced later";
    EXPECT_EQ(out.PlayingCount(), 1u);
}
