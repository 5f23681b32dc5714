/*
 * Checks how plays of sounds and music are gathered per clip and sent as one summary when the
 * retry menu is shown. The metrics object reports through a real hub to a single recording
 * adapter. Tests record some plays, then call EndGame, which triggers the summary and returns its
 * properties. Calling it also starts a new period, so a test can look at several games in a row.
 */
#include "metrics/SoundboardMetrics.h"

#include "RecordingAdapter.h"
#include "metrics/BaseMetrics.h"

#include <gtest/gtest.h>

namespace {

using namespace Tavrin::Base::Framework::Metrics::Domain;
using Tavrin::Soundboard::Framework::Metrics::SoundboardMetrics;

class SoundboardMetricsTest : public ::testing::Test {
protected:
    std::shared_ptr<std::vector<RecordedCall>> calls = std::make_shared<std::vector<RecordedCall>>();
    SoundboardMetrics metrics{std::make_shared<BaseMetrics>(
        std::vector<std::shared_ptr<MetricsAdapter>>{std::make_shared<RecordingAdapter>("hub", calls)})};

    // The properties of the last summary.
    Properties EndGame() {
        // Drops what earlier calls logged, so that indexes 0 and 1 are the screen and the summary
        // sent by the next line.
        calls->clear();
        metrics.ShowRetryMenu();
        // A function that returns a value cannot use ASSERT here; if calls are missing, at()
        // throws instead of reading past the end.
        EXPECT_EQ(calls->size(), 2u);
        EXPECT_EQ(calls->at(0).Call, "SetCurrentScreen(Base_MenuTimeUp)");
        EXPECT_EQ(calls->at(1).Call, "LogEvent(Soundboard_EndOfGame,{})");
        return calls->at(1).Properties;
    }

    // Lists the keys in iteration order, so a test can compare the order itself and not just the
    // contents.
    static std::vector<std::string> Keys(const Properties& properties) {
        std::vector<std::string> keys;
        for (const auto& entry : properties) {
            keys.push_back(entry.first);
        }
        return keys;
    }
};

TEST_F(SoundboardMetricsTest, ReportsTheThreeScreens) {
    metrics.ShowStartMenu();
    metrics.ShowGame();
    ASSERT_EQ(calls->size(), 2u);
    EXPECT_EQ(calls->at(0).Call, "SetCurrentScreen(Base_MenuStart)");
    EXPECT_EQ(calls->at(1).Call, "SetCurrentScreen(Base_Game)");
    EXPECT_TRUE(EndGame().Empty()); // a game without plays still sends the summary
}

TEST_F(SoundboardMetricsTest, SummarisesCountAndAveragesPerClip) {
    metrics.PlaySound("drum", 1.0f, 1.0f);
    metrics.PlaySound("drum", 1.0f, 1.5f);
    const Properties summary = EndGame();
    // Two plays: volume (1 + 1) / 2 = 1 and pitch (1 + 1.5) / 2 = 1.25. Both are exact in a float,
    // so no tolerance is needed.
    EXPECT_EQ(summary, (Properties{{"sound_drum_count", std::int32_t{2}},
                                   {"sound_drum_avg_volume", 1.0f},
                                   {"sound_drum_avg_pitch", 1.25f}}));
}

TEST_F(SoundboardMetricsTest, AveragesAreTakenAtDoublePrecision) {
    const float volumes[] = {0.1f, 0.2f, 0.7f};
    // Repeats the averaging by hand: float inputs are added as doubles in playing order, divided
    // by the 4 plays and narrowed to float once at the end. That allows an exact comparison.
    double sum = 0;
    for (float volume : volumes) {
        metrics.PlayMusic("track", volume, 16777216.0f);
        sum += volume;
    }
    metrics.PlayMusic("track", 0.5f, 1.0f);
    sum += 0.5f;
    const Properties summary = EndGame();
    EXPECT_EQ(std::get<float>(*summary.Find("music_track_avg_volume")), static_cast<float>(sum / 4));
    // A float accumulator would lose the 1 against 3 * 2^24.
    EXPECT_EQ(std::get<float>(*summary.Find("music_track_avg_pitch")),
              static_cast<float>((3.0 * 16777216.0 + 1.0) / 4.0));
}

TEST_F(SoundboardMetricsTest, KeysFollowFirstRecordingOrderAndPrefixesNeverCollide) {
    metrics.PlayMusic("x", 1, 1);
    metrics.PlaySound("B", 1, 1);
    metrics.PlaySound("A", 1, 1);
    metrics.PlaySound("B", 1, 1);
    metrics.PlaySound("x", 0.5f, 2);
    metrics.PlaySound("", 1, 1);
    // Music was recorded first, yet the sounds lead the summary. Within the sounds B stays ahead
    // of A, and its second play adds no keys. The clip x exists in both groups and stays apart by
    // prefix, and an empty clip name still gets its own keys, such as "sound__count".
    EXPECT_EQ(Keys(EndGame()),
              (std::vector<std::string>{"sound_B_count", "sound_B_avg_volume", "sound_B_avg_pitch",
                                        "sound_A_count", "sound_A_avg_volume", "sound_A_avg_pitch",
                                        "sound_x_count", "sound_x_avg_volume", "sound_x_avg_pitch",
                                        "sound__count", "sound__avg_volume", "sound__avg_pitch",
                                        "music_x_count", "music_x_avg_volume", "music_x_avg_pitch"}));
}

TEST_F(SoundboardMetricsTest, EachSummaryCoversOnlyWhatCameAfterThePreviousOne) {
    metrics.PlaySound("old", 1, 1);
    metrics.PlayMusic("old", 1, 1);
    // The result is not needed, but the call is: it closes the first game, so neither "old" clip
    // may appear in the next summary.
    EndGame();
    metrics.PlaySound("new", 0.25f, 0.75f);
    EXPECT_EQ(EndGame(), (Properties{{"sound_new_count", std::int32_t{1}},
                                     {"sound_new_avg_volume", 0.25f},
                                     {"sound_new_avg_pitch", 0.75f}}));
    EXPECT_TRUE(EndGame().Empty());
}

} // namespace
