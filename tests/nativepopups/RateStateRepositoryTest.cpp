/*
 * Checks how the rate prompt's state lives in three integer preferences: "sc" for the session
 * count, "rs" for the state and "rss" for the count at which a snooze ends. Each test runs on its
 * own in-memory store and sets it up by writing keys or by calling a repository. Constructing a
 * repository is itself an action, since it raises the stored count by one, so it matters where a
 * test builds it. The decision follows the preferences as they stand at the call, which lets the
 * tests move sessions on by writing "sc".
 */
#include "nativepopups/PrefsRateStateRepository.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

using Platform::Runtime::MemoryPrefsStore;
using Platform::Runtime::PlayerPrefs;
using Tavrin::Base::Framework::NativePopups::Infrastructure::PrefsRateStateRepository;

class RateStateTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the store exists by the time it is
    // installed.
    RateStateTest() { PlayerPrefs::SetStore(store); }
    // The store is set through a static call and would outlast the test, so an empty one takes its
    // place.
    ~RateStateTest() override { PlayerPrefs::SetStore(std::make_shared<MemoryPrefsStore>()); }
    std::shared_ptr<MemoryPrefsStore> store = std::make_shared<MemoryPrefsStore>();
};

TEST_F(RateStateTest, EachRepositoryCountsOneSessionAndAllSeeTheSameState) {
    PrefsRateStateRepository first;
    EXPECT_EQ(PlayerPrefs::GetInt("sc"), 1);
    EXPECT_TRUE(first.CouldRateNow());
    PrefsRateStateRepository second;
    EXPECT_EQ(first.GetSessionCount(), 2);
    second.RateDeclined();
    EXPECT_FALSE(first.CouldRateNow());
}

TEST_F(RateStateTest, DeclinedAndAcceptedAreFinalInEveryLaterSession) {
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "declined");
        PlayerPrefs::DeleteAll();
        PrefsRateStateRepository repository;
        accept ? repository.RateAccepted() : repository.RateDeclined();
        EXPECT_EQ(PlayerPrefs::GetInt("rs"), accept ? 2 : 1);
        // Each temporary repository counts one more session, so the answer has to hold over twenty
        // of them.
        for (int session = 0; session < 20; ++session) {
            EXPECT_FALSE(PrefsRateStateRepository().CouldRateNow());
        }
    }
}

TEST_F(RateStateTest, ASnoozeLastsUntilTheCountReachesItsEnd) {
    PlayerPrefs::SetInt("sc", 2);
    PrefsRateStateRepository repository; // session 3
    // Construction raised the count from 2 to 3, so the snooze ends at 3 + 6 = 9.
    repository.RateSnoozed(6);
    EXPECT_EQ(PlayerPrefs::GetInt("rs"), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("rss"), 9);
    for (int count = 3; count <= 8; ++count) {
        PlayerPrefs::SetInt("sc", count);
        EXPECT_FALSE(repository.CouldRateNow()) << count;
    }
    // The end itself already allows asking: 8 is still refused, 9 is not.
    for (int count = 9; count <= 11; ++count) {
        PlayerPrefs::SetInt("sc", count);
        EXPECT_TRUE(repository.CouldRateNow()) << count;
    }
    // The count is 11 here, so a snooze of 0 ends at 11, which is already reached.
    repository.RateSnoozed(0);
    EXPECT_TRUE(repository.CouldRateNow());
}

TEST_F(RateStateTest, UnknownStatesBehaveLikeSnoozed) {
    PrefsRateStateRepository repository;
    PlayerPrefs::SetInt("rss", 5);
    // For each of these states the stored end decides: with the end at 5, a count of 4 refuses and
    // 5 allows.
    for (const int state : {3, 7, -1, std::numeric_limits<int>::min()}) {
        PlayerPrefs::SetInt("rs", state);
        PlayerPrefs::SetInt("sc", 4);
        EXPECT_FALSE(repository.CouldRateNow()) << state;
        PlayerPrefs::SetInt("sc", 5);
        EXPECT_TRUE(repository.CouldRateNow()) << state;
    }
}

TEST_F(RateStateTest, StoredValuesOfTheWrongKindReadAsAbsent) {
    PlayerPrefs::SetString("sc", "lots");
    PlayerPrefs::SetFloat("rs", 1.0f);
    PlayerPrefs::SetString("rss", "never");
    PrefsRateStateRepository repository;
    EXPECT_EQ(repository.GetSessionCount(), 1);
    EXPECT_TRUE(repository.CouldRateNow()) << "a float 1.0 is not the integer state Declined";
}

// A negative count used to be taken as it was, a fraction or a huge one to be reset without a word.
TEST_F(RateStateTest, ADamagedSessionCountIsReadAsAbsentWithOneWarning) {
    using Platform::Runtime::LogLevel;
    using Platform::Runtime::PrefValue;
    const std::pair<PrefValue, int> cases[] = {
        {PrefValue{-1}, 1},
        {PrefValue{std::numeric_limits<int>::min()}, 1},
        {PrefValue{2.5f}, 1},
        {PrefValue{1e10f}, 1},
        {PrefValue{std::string("lots")}, 1},
        {PrefValue{0}, 0},
        {PrefValue{41}, 0},
    };
    for (const auto& [stored, warnings] : cases) {
        SCOPED_TRACE(testing::PrintToString(stored));
        Platform::Runtime::ScopedLogCapture log;
        PlayerPrefs::DeleteAll();
        store->Set("sc", stored);
        PrefsRateStateRepository repository;
        // A damaged value is taken as 0 and becomes 1, while 41 becomes 42. The integer is read
        // only in the cases without a warning, because std::get would throw on a float or a
        // string.
        EXPECT_EQ(repository.GetSessionCount(), warnings ? 1 : std::get<int>(stored) + 1);
        EXPECT_TRUE(repository.CouldRateNow());
        EXPECT_EQ(log->Count(LogLevel::Warning, "stored session count"), warnings);
    }
}

TEST_F(RateStateTest, CountsAndSnoozeEndsStopAtThe32BitLimitInsteadOfWrapping) {
    constexpr int max = std::numeric_limits<int>::max();
    PlayerPrefs::SetInt("sc", max);
    PrefsRateStateRepository repository;
    EXPECT_EQ(repository.GetSessionCount(), max);
    repository.RateSnoozed(6);
    EXPECT_EQ(PlayerPrefs::GetInt("rss"), max);
    EXPECT_TRUE(repository.CouldRateNow());

    PlayerPrefs::SetInt("sc", 3);
    repository.RateSnoozed(max);
    EXPECT_EQ(PlayerPrefs::GetInt("rss"), max) << "wrapping would give a negative end, asking again at once";
    EXPECT_FALSE(repository.CouldRateNow());
    // A negative snooze is added without clamping, since the lowest int plus the count of 3 still
    // fits.
    repository.RateSnoozed(std::numeric_limits<int>::min());
    EXPECT_EQ(PlayerPrefs::GetInt("rss"), std::numeric_limits<int>::min() + 3);
}

} // namespace
