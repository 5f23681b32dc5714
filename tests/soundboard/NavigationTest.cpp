/*
 * Plays whole games through the menu, game and times-up screens by clicking buttons and stepping
 * 60 frames a second, then checks which screens are shown and which analytics events were written.
 * ChainTest has loaded the Game scene by the time a test begins, so its app is already running.
 * Game length, session count, the rate-us dialog and ads come in through the process-wide
 * GameServices, which the fixture empties before and after a test, so a test connects just the
 * calls it needs.
 */
#include "SoundboardTestSupport.h"
#include "soundboard/GameTime.h"
#include "soundboard/ZimbleApp.h"

using namespace Tavrin::Soundboard::Framework;

namespace {

// GameContent is authored active, so finding it hidden before the first game shows that the
// running app hid it. The fields refer to objects by name, so renaming an object means changing
// the fields that name it.
constexpr const char* Game = R"({"objects": [
  {"name": "GameContent", "children": [
    {"name": "Bar", "components": [{"type": "Slider", "fields": {"value": 1, "interactable": false}},
                                   {"type": "GameTime", "fields": {"slider": "Bar"}}]},
    {"name": "Snd", "components": [{"type": "Button"}, {"type": "SoundButton", "fields": {"clip": "tap"}}]}]},
  {"name": "MenuContent", "children": [{"name": "Start", "components": [{"type": "Button"}]}]},
  {"name": "TimesUpContent", "active": false},
  {"name": "App", "components": [{"type": "ZimbleApp", "fields": {"gameTimeWidget": "Bar", "gameContent": "GameContent"}}]},
  {"name": "Navigation", "components": [{"type": "ScreenNavigation", "fields": {
    "menuContent": "MenuContent", "timesUpContent": "TimesUpContent", "startGameButton": "Start"}}]}
]})";

class NavigationTest : public SoundboardTest::ChainTest {
protected:
    NavigationTest() : ChainTest(Game) {}

    // Reads the file from its beginning, so the list holds the screens of the boot and of all
    // games so far in the test, in the order they were written.
    std::vector<std::string> Screens() const {
        std::vector<std::string> screens;
        for (auto& e : Named("product.jsonl", "current_screen")) {
            screens.push_back(e["properties"]["screen"]);
        }
        return screens;
    }
    // Looks at the object's own flag, which is enough because the three content objects are roots
    // of the scene.
    bool Shown(const char* name) const { return Find(name)->ActiveSelf(); }

    // Connects the rate-us and ad calls to counters.
    void ConnectServices(std::int32_t sessions, bool rateUsShows) {
        // GetConfigValue is left alone, so a test may set the game length before or after this
        // call. The lambdas hold the fixture, and TearDown empties the services before it goes
        // away.
        auto& services = Navigation::GameServices::Current();
        services.GetSessionCount = [sessions] { return sessions; };
        services.TryToShowNativeRateUsPopup = [this, rateUsShows] {
            ++rateUsAsked;
            return rateUsShows;
        };
        services.TryToShowInterstitial = [this] {
            ++interstitials;
            return true;
        };
    }

    int rateUsAsked = 0;
    int interstitials = 0;
};

} // namespace

TEST_F(NavigationTest, AGameRunsFromTheStartMenuToTimesUp) {
    EXPECT_TRUE(Shown("MenuContent"));
    EXPECT_FALSE(Shown("TimesUpContent"));
    EXPECT_FALSE(Shown("GameContent")) << "the playing surface is hidden until a game starts";
    EXPECT_EQ(Screens(), std::vector<std::string>{"Base_MenuStart"});

    ButtonOf("Start").Click();
    EXPECT_FALSE(Shown("MenuContent"));
    EXPECT_FALSE(Shown("TimesUpContent"));
    EXPECT_TRUE(Shown("GameContent"));
    auto& bar = SliderOf("Bar");
    Step();
    EXPECT_LT(bar.Value(), 1.0f);
    // One frame takes 1/1080 of the bar, about 0.0009, which is well above the tolerance, so a bar
    // that had not moved would fail.
    EXPECT_NEAR(bar.Value(), 1.0f - (1.0f / 60.0f) / 18.0f, 1e-4f)
        << "the countdown's first value, one frame in";
    ButtonOf("Snd").Click();

    // An 18 s game lasts 1080 frames. The single step and these 1074 make 1075, just short of the
    // end, and the 12 frames after them pass it.
    StepSeconds(17.9);
    EXPECT_TRUE(Shown("GameContent")) << "18 seconds when remote configuration is not there";
    StepSeconds(0.2);
    EXPECT_EQ(bar.Value(), 0.0f);
    EXPECT_TRUE(Shown("MenuContent"));
    EXPECT_TRUE(Shown("TimesUpContent"));
    EXPECT_FALSE(Shown("GameContent"));
    // The menu comes back together with the times-up content, yet only Base_MenuTimeUp is
    // reported, not a second Base_MenuStart.
    EXPECT_EQ(Screens(), (std::vector<std::string>{"Base_MenuStart", "Base_Game", "Base_MenuTimeUp"}));
    const auto summaries = Named("product.jsonl", "Soundboard_EndOfGame");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0]["properties"]["sound_tap_count"], 1);
    const auto events = Events("product.jsonl");
    EXPECT_EQ(events.back()["event"], "Soundboard_EndOfGame") << "the summary follows the times-up screen";

    // The same button starts the next game, of a freshly read length.
    Navigation::GameServices::Current().GetConfigValue = [](const std::string&) {
        return std::string("2.5");
    };
    ButtonOf("Start").Click();
    EXPECT_FALSE(Shown("MenuContent"));
    EXPECT_FALSE(Shown("TimesUpContent"));
    // 2.5 s are 150 frames and this steps 156, so the game ends here only if the new length was
    // read at the click.
    StepSeconds(2.6);
    EXPECT_TRUE(Shown("TimesUpContent"));
    const auto second = Named("product.jsonl", "Soundboard_EndOfGame");
    ASSERT_EQ(second.size(), 2u);
    // The tap of the first game must not carry over into this summary.
    EXPECT_TRUE(second[1]["properties"].empty()) << "a game without plays still reports, with no properties";
}

TEST_F(NavigationTest, EndOfGameOffersRateUsOrAnInterstitialNeverBoth) {
    struct Case {
        std::int32_t sessions;
        bool rateUsShows;
        int rateUsAsked;
        int interstitials;
    };
    // With two sessions the dialog is not asked for and the ad shows. From three on it is asked
    // for, and the ad follows only when the dialog did not show.
    const Case cases[] = {{2, true, 0, 1}, {3, false, 1, 1}, {3, true, 1, 0}, {7, true, 1, 0}};
    Navigation::GameServices::Current().GetConfigValue = [](const std::string&) { return std::string("1"); };
    // All cases run in one app, so the counters restart for each. Together they take 4.4 s, far
    // below the 90 s after which the app makes a rate-us offer of its own that would add to the
    // count.
    for (const auto& c : cases) {
        rateUsAsked = 0;
        interstitials = 0;
        ConnectServices(c.sessions, c.rateUsShows);
        ButtonOf("Start").Click();
        StepSeconds(1.1);
        EXPECT_TRUE(Shown("TimesUpContent")) << "the times-up screen shows whatever the dialog or ad do";
        EXPECT_EQ(rateUsAsked, c.rateUsAsked) << "sessions " << c.sessions;
        EXPECT_EQ(interstitials, c.interstitials) << "sessions " << c.sessions << " shows " << c.rateUsShows;
    }
}

TEST_F(NavigationTest, ZeroLengthGameEndsOnTheNextTimerTurn) {
    Navigation::GameServices::Current().GetConfigValue = [](const std::string&) { return std::string("0"); };
    ButtonOf("Start").Click();
    // Zero is a valid length and not a missing one, so the 18 s fallback must not apply.
    Step(2);
    EXPECT_TRUE(Shown("TimesUpContent"));
}

TEST_F(NavigationTest, TheRateUsOfferComesOnceAfterNinetySecondsFromTheThirdSession) {
    // No game is started, so the offer made at the end of a game cannot add to the count. The
    // steps reach 89.9 s and then 90.1 s, one on each side of the mark.
    ConnectServices(3, true);
    StepSeconds(89.9);
    EXPECT_EQ(rateUsAsked, 0);
    StepSeconds(0.2);
    EXPECT_EQ(rateUsAsked, 1);
    StepSeconds(100.0);
    EXPECT_EQ(rateUsAsked, 1) << "once per creation of the app";
}

TEST_F(NavigationTest, NoRateUsOfferBeforeTheThirdSession) {
    ConnectServices(2, true);
    // This is past the 90 s mark, so only the session count can hold the offer back.
    StepSeconds(91.0);
    EXPECT_EQ(rateUsAsked, 0);
}

TEST_F(NavigationTest, ZimbleMetricsReportsOneSoundSelection) {
    const auto metrics = Tavrin::Zimble::Game::ZimbleApp::ZimbleMetrics();
    ASSERT_TRUE(metrics);
    metrics->PlaySound("boing", 0.2f, 1.7f);
    const auto selects = Named("product.jsonl", "select");
    ASSERT_EQ(selects.size(), 1u);
    // The comparison covers the whole object, so the two numbers passed to PlaySound must not show
    // up in this event.
    EXPECT_EQ(selects[0]["properties"],
              (nlohmann::json{{"itemId", "boing"}, {"contentType", "soundButton"}}));
    const auto app = Named("app.jsonl", "select_content");
    ASSERT_EQ(app.size(), 1u);
    EXPECT_EQ(app[0]["properties"]["item_id"], "boing");
    EXPECT_EQ(app[0]["properties"]["content_type"], "soundButton");
}
