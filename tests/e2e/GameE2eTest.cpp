/*
 * Plays the whole game in this process through its on-screen controls and checks what comes out:
 * the scenes loaded, the events in the two analytics files, and the effect of the back button. A
 * typical test boots, waits for the start menu, clicks and steps frames, waits for the times-up
 * screen, and then reads the files back. Waiting is done in game time by stepping the engine. The
 * summary test keeps its own tally beside each tap and compares it with what the game reported.
 */
#include "E2eSupport.h"
#include "app/BackButton.h"
#include "platform/engine/Scene.h"
#include "platform/engine/interop/EmulatedAndroidDevice.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/NativePopupPlugin.h"
#include "soundboard/GameServices.h"

#include <map>

using Platform::Runtime::LogLevel;
using Tavrin::Zimble::App::Screen;

namespace {

// Keeps the lines in the order they were logged, so comparing the result with the expected chain
// checks order and number together.
std::vector<std::string> SceneLoadLines(const Platform::Runtime::CapturingLogSink& sink) {
    std::vector<std::string> lines;
    for (const auto& line : sink.Messages(LogLevel::Info)) {
        if (line.rfind("[INFO] Attempting to load scene: ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Three scenes are open after a boot but only two such lines appear: loading the boot scene does
// not log one.
const std::vector<std::string> ChainLines = {"[INFO] Attempting to load scene: soundboard...",
                                             "[INFO] Attempting to load scene: zimble..."};

// What the game should report for one clip: every start with its volume and pitch.
struct Expected {
    // Volume and pitch are kept as sums and divided by the count only when they are compared with
    // the reported averages.
    int count = 0;
    double volume = 0.0;
    double pitch = 0.0;
    void Add(double v, double p) {
        ++count;
        volume += v;
        pitch += p;
    }
};

class GameE2e : public E2e::GameTest {};

} // namespace

TEST_F(GameE2e, BootsThroughTheChainToTheStartMenu) {
    runtime->Boot();
    ASSERT_TRUE(WaitFor(Screen::StartMenu));
    EXPECT_EQ(SceneLoadLines(capture.Sink()), ChainLines);
    auto& scenes = runtime->Engine().Scenes();
    ASSERT_EQ(scenes.SceneCount(), 3);
    EXPECT_EQ(scenes.GetSceneAt(0).Name(), "appbase");
    EXPECT_EQ(scenes.GetSceneAt(1).Name(), "soundboard");
    EXPECT_EQ(scenes.GetSceneAt(2).Name(), "zimble");
    // One screen change is reported to both services, under different event and property names:
    // "current_screen" with "screen" here, "screen_view" with "screen_name" below.
    const auto product = E2e::Named(Product(), "current_screen");
    ASSERT_EQ(product.size(), 1u);
    EXPECT_EQ(product[0]["properties"]["screen"], "Base_MenuStart");
    const auto app = E2e::Named(App(), "screen_view");
    ASSERT_EQ(app.size(), 1u);
    EXPECT_EQ(app[0]["properties"]["screen_name"], "Base_MenuStart");
    EXPECT_EQ(app[0]["properties"]["screen_class"], "com.tavrin.zimble");
    EXPECT_FALSE(capture->ContainsAny("[ERROR]"));
}

TEST_F(GameE2e, EveryTapOfAGameReachesTheEndOfGameSummary) {
    runtime->Boot();
    ASSERT_TRUE(WaitFor(Screen::StartMenu));
    ASSERT_TRUE(probe->Click("StartButton"));
    Step();
    ASSERT_EQ(probe->Current(), Screen::Game);

    std::map<std::string, Expected> sounds;
    std::map<std::string, Expected> music;
    // Pitch is the slider's value plus 0.5, so the slider's resting value of 0.5 gives 1.0.
    double soundPitch = 1.0;
    const char* all[] = {"boing", "bell", "pop", "laser", "drum", "clap", "whistle", "chime", "coin"};
    for (const char* clip : all) {
        ASSERT_TRUE(probe->Click(std::string("Sound_") + clip)) << clip;
        sounds[clip].Add(1.0, soundPitch);
        Step(6);
    }
    ASSERT_TRUE(probe->Slide("SoundPitchSlider", 0.8f));
    // The position is read back because a drag lands only near the requested 0.8; the tally needs
    // the pitch the game really uses.
    soundPitch = *probe->SliderValue("SoundPitchSlider") + 0.5;
    EXPECT_NEAR(soundPitch, 1.3, 0.01) << "dragged to 0.8 along the slider";
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(probe->Click("Sound_boing"));
        // With the first tap, boing now has three starts at about 1.0, 1.3 and 1.3, so its
        // reported average pitch should be about 1.2.
        sounds["boing"].Add(1.0, soundPitch);
    }
    ASSERT_TRUE(probe->Press("Long_hum"));
    // Holding the button for a second and a half counts as one start, and it is reported under the
    // clip's id, "hum_loop", not the button's name.
    sounds["hum_loop"].Add(1.0, soundPitch);
    StepSeconds(1.5);
    ASSERT_TRUE(probe->Release("Long_hum"));

    ASSERT_TRUE(probe->Slide("MusicVolumeSlider", 0.3f));
    ASSERT_TRUE(probe->Slide("MusicPitchSlider", 0.7f));
    // Volume is the slider's value as it stands, while pitch has 0.5 added: about 0.3 and 1.2 for
    // these two drags.
    const double volume = *probe->SliderValue("MusicVolumeSlider");
    const double musicPitch = *probe->SliderValue("MusicPitchSlider") + 0.5;
    ASSERT_TRUE(probe->Click("Music_groove"));
    music["music_groove"].Add(volume, musicPitch);
    Step(30);
    ASSERT_TRUE(probe->Click("Music_arcade"));
    music["music_arcade"].Add(volume, musicPitch);
    Step(30);

    ASSERT_TRUE(probe->Click("ResetFxButton"));
    EXPECT_EQ(*probe->SliderValue("SoundPitchSlider"), 0.5f);
    ASSERT_TRUE(probe->Click("Sound_pop"));
    // The reset brings the pitch back to 1.0, so both starts of pop were at 1.0 and its average is
    // unaffected by the slide in between.
    sounds["pop"].Add(1.0, 1.0);
    ASSERT_TRUE(probe->Click("Music_groove"));
    // After the reset, music plays at volume 0.5 and pitch 1.0. Groove's averages over its two
    // starts are therefore about 0.4 for volume and 1.1 for pitch.
    music["music_groove"].Add(0.5, 1.0);

    ASSERT_TRUE(WaitFor(Screen::TimesUp, 20.0));

    const auto product = E2e::Named(Product(), "Soundboard_EndOfGame");
    const auto app = E2e::Named(App(), "Soundboard_EndOfGame");
    ASSERT_EQ(product.size(), 1u);
    ASSERT_EQ(app.size(), 1u);
    const auto& reported = product[0]["properties"];
    const auto& texts = app[0]["properties"];
    std::size_t keys = 0;
    // Compares one tally with both files. The clip's id follows the prefix, so "music_groove" is
    // looked up as "music_music_groove_count". A failed ASSERT leaves only this lambda, not the
    // test.
    const auto check = [&](const std::string& prefix, const std::map<std::string, Expected>& expected) {
        for (const auto& [id, e] : expected) {
            const auto key = prefix + id;
            ASSERT_TRUE(reported.contains(key + "_count")) << key;
            EXPECT_EQ(reported[key + "_count"], e.count) << key;
            EXPECT_NEAR(reported[key + "_avg_volume"].get<double>(), e.volume / e.count, 1e-5) << key;
            EXPECT_NEAR(reported[key + "_avg_pitch"].get<double>(), e.pitch / e.count, 1e-5) << key;
            EXPECT_EQ(texts[key + "_count"], std::to_string(e.count)) << "app analytics gets text parameters";
            EXPECT_NEAR(std::stod(texts[key + "_avg_pitch"].get<std::string>()), e.pitch / e.count, 1e-5)
                << key;
            // Each clip accounts for three properties: count, average volume and average pitch.
            // Ten sounds and two music clips make 36, so an extra property in the report makes the
            // size check fail.
            keys += 3;
        }
    };
    check("sound_", sounds);
    check("music_", music);
    EXPECT_EQ(reported.size(), keys) << "nothing but the clips played";

    // Rebuilds the order of screens and summary from the product file, to show that the summary
    // comes after the times-up screen was reported.
    std::vector<std::string> screens;
    for (const auto& e : Product()) {
        if (e["event"] == "current_screen") {
            screens.push_back(e["properties"]["screen"]);
        } else if (e["event"] == "Soundboard_EndOfGame") {
            screens.push_back("(summary)");
        }
    }
    EXPECT_EQ(screens,
              (std::vector<std::string>{"Base_MenuStart", "Base_Game", "Base_MenuTimeUp", "(summary)"}));
}

// Nothing of the first engine's game reaches the second's: each summary counts its own taps only.
TEST_F(GameE2e, TwoEnginesOneAfterTheOtherPlayAGameEach) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 2) {
            // Starts a new engine over the same data directory, so the analytics file ends up
            // holding the summaries of both games.
            Restart();
        }
        runtime->Boot();
        ASSERT_TRUE(WaitFor(Screen::StartMenu));
        // In round 2 this shows that the drag to 0.8 made in round 1 did not carry over.
        EXPECT_EQ(*probe->SliderValue("SoundPitchSlider"), 0.5f);
        ASSERT_TRUE(probe->Click("StartButton"));
        Step();
        ASSERT_EQ(probe->Current(), Screen::Game);
        // Round 1 taps once and round 2 twice, so counts leaking from the first game would make
        // the second summary say 3 and not 2.
        for (int tap = 0; tap < round; ++tap) {
            ASSERT_TRUE(probe->Click("Sound_boing"));
            Step(6);
        }
        // Moves only the sound pitch, so the music started next must still be reported with an
        // average pitch of 1.0.
        ASSERT_TRUE(probe->Slide("SoundPitchSlider", 0.8f));
        ASSERT_TRUE(probe->Click("Music_groove"));
        ASSERT_TRUE(WaitFor(Screen::TimesUp, 20.0));
    }
    const auto summaries = E2e::Named(Product(), "Soundboard_EndOfGame");
    ASSERT_EQ(summaries.size(), 2u);
    for (int round = 1; round <= 2; ++round) {
        const auto& reported = summaries[static_cast<std::size_t>(round - 1)]["properties"];
        EXPECT_EQ(reported["sound_boing_count"], round);
        EXPECT_EQ(reported["music_music_groove_count"], 1);
        EXPECT_NEAR(reported["music_music_groove_avg_pitch"].get<double>(), 1.0, 1e-5);
    }
    EXPECT_FALSE(capture->ContainsAny("[ERROR]"));
}

TEST_F(GameE2e, EveryReportReachesProductAnalyticsThenAppAnalytics) {
    runtime->Boot();
    ASSERT_TRUE(WaitFor(Screen::StartMenu));
    ASSERT_TRUE(probe->Click("StartButton"));
    Step();
    ASSERT_TRUE(probe->Click("Sound_drum"));
    ASSERT_TRUE(WaitFor(Screen::TimesUp, 20.0));
    // Adds one "resume" report after the game is over, which is why it comes last in the expected
    // list.
    runtime->Engine().NotifyApplicationFocus(true);

    // The product SDK's name of each report and the app SDK's own name for it (other events, such as
    // the advertising ones, keep their name in both).
    const std::map<std::string, std::string> counterpart = {
        {"current_screen", "screen_view"}, {"resume", "app_open"}, {"select", "select_content"}};
    std::vector<std::pair<std::string, std::string>> merged; // (time, "product:event" / "app:event")
    for (const auto& e : Product()) {
        merged.emplace_back(e["time"], "product:" + e["event"].get<std::string>());
    }
    for (const auto& e : App()) {
        merged.emplace_back(e["time"], "app:" + e["event"].get<std::string>());
    }
    // The shared clock gives each line its own second, so sorting by time merges the two files
    // into the order in which the events were reported.
    std::sort(merged.begin(), merged.end());
    ASSERT_EQ(merged.size() % 2, 0u);
    std::vector<std::string> reports;
    // Each report should give one line in each file, so the merged list is walked in pairs:
    // product first, app directly after it.
    for (std::size_t i = 0; i + 1 < merged.size(); i += 2) {
        const auto& first = merged[i].second;
        const auto& second = merged[i + 1].second;
        ASSERT_EQ(first.rfind("product:", 0), 0u)
            << "report " << i / 2 << " reached app analytics first: " << first;
        // Removes "product:", which is eight characters long.
        const auto name = first.substr(8);
        const auto found = counterpart.find(name);
        // "current_screen" must be followed by "app:screen_view", whereas "Soundboard_EndOfGame"
        // has no entry in the table and must appear under the same name.
        EXPECT_EQ(second, "app:" + (found == counterpart.end() ? name : found->second))
            << "right after " << first;
        // Other events are still checked as pairs above, but they are kept out of the list so that
        // it does not depend on them.
        if (name == "current_screen" || name == "Soundboard_EndOfGame" || name == "resume") {
            reports.push_back(name);
        }
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"current_screen", "current_screen", "current_screen",
                                                 "Soundboard_EndOfGame", "resume"}));
}

TEST_F(GameE2e, GainingFocusResumesBothServicesAndLosingItReportsNothing) {
    runtime->Boot();
    ASSERT_TRUE(WaitFor(Screen::StartMenu));
    auto& engine = runtime->Engine();
    engine.NotifyApplicationFocus(false);
    EXPECT_TRUE(E2e::Named(Product(), "resume").empty());
    engine.NotifyApplicationFocus(true);
    // Pausing and unpausing must add nothing, while the second focus gain counts although focus
    // was not lost in between: two resumes in all.
    engine.NotifyApplicationPause(true);
    engine.NotifyApplicationPause(false);
    engine.NotifyApplicationFocus(true);
    const auto resumes = E2e::Named(Product(), "resume");
    ASSERT_EQ(resumes.size(), 2u);
    EXPECT_TRUE(resumes[0]["properties"].empty()) << "an empty property set, not none";
    EXPECT_EQ(E2e::Named(App(), "app_open").size(), 2u);
}

TEST_F(GameE2e, AGameSceneOpenedAlonePullsInTheBootScene) {
    // Starts directly in the game scene. The same chain and the same scene order must result as
    // after a normal boot.
    runtime->Boot("zimble");
    ASSERT_TRUE(WaitFor(Screen::StartMenu));
    EXPECT_EQ(SceneLoadLines(capture.Sink()), ChainLines);
    auto& scenes = runtime->Engine().Scenes();
    ASSERT_EQ(scenes.SceneCount(), 3);
    EXPECT_EQ(scenes.GetSceneAt(0).Name(), "appbase");
    EXPECT_EQ(E2e::Named(Product(), "current_screen").size(), 1u)
        << "the replaced scene's menus never started";
    ASSERT_TRUE(probe->Click("StartButton"));
    ASSERT_TRUE(WaitFor(Screen::TimesUp, 20.0));
    EXPECT_EQ(E2e::Named(Product(), "Soundboard_EndOfGame").size(), 1u);
}

// Escape and Back are the phone's back button: it closes what is open, newest first, and leaves
// the app only from a menu.
TEST_F(GameE2e, TheBackButtonClosesWhatIsOpenAndLeavesFromAMenu) {
    namespace Sdk = Platform::Sdk;
    runtime->Boot();
    ASSERT_TRUE(WaitFor(Screen::StartMenu));
    Tavrin::Zimble::App::BackButton back(runtime->Engine());
    auto& game = Tavrin::Soundboard::Framework::Navigation::GameServices::Current();
    const auto device = Platform::Runtime::EmulatedAndroidDevice::Current();
    const auto plugin = Sdk::NativePopupPlugin::Current();
    ASSERT_TRUE(device && plugin);

    StepSeconds(2); // the interstitial has loaded
    // The interstitial is opened first and the dialog second, so the dialog is the newest and must
    // be the first to close.
    ASSERT_TRUE(game.TryToShowInterstitial());
    ASSERT_TRUE(game.TryToShowNativeRateUsPopup());
    // The dialog is handled on the device's own UI thread, so that thread must finish its work
    // before the engine steps and the dialogs are counted.
    device->UiThread().WaitIdle();
    Step();
    ASSERT_EQ(plugin->OpenDialogs().size(), 1u);
    EXPECT_TRUE(back.Press()) << "the dialog, on top, closes first";
    device->UiThread().WaitIdle();
    Step(2);
    EXPECT_TRUE(plugin->OpenDialogs().empty());
    // The first press closed only the dialog: one press deals with one thing, and the interstitial
    // needs its own.
    EXPECT_TRUE(Sdk::AdNetwork::Agent()->IsInterstitialShowing());
    EXPECT_TRUE(back.Press());
    Step(2);
    EXPECT_FALSE(Sdk::AdNetwork::Agent()->IsInterstitialShowing());

    const auto popup = probe->Find("SettingsPopup");
    ASSERT_TRUE(popup);
    // Opens the popup directly through its object, since only the closing is tested here.
    popup->SetActive(true);
    Step();
    EXPECT_TRUE(back.Press());
    StepSeconds(1); // its closing animation
    EXPECT_FALSE(popup->ActiveSelf());

    EXPECT_EQ(probe->Current(), Screen::StartMenu);
    EXPECT_FALSE(back.Press()) << "nothing open on the start menu: quit";
    ASSERT_TRUE(probe->Click("StartButton"));
    ASSERT_TRUE(WaitFor(Screen::Game));
    // The result says whether the press was dealt with: true keeps the app running even when
    // nothing was closed, and false means leave the app.
    EXPECT_TRUE(back.Press()) << "mid-game with nothing open: stay";
    EXPECT_EQ(probe->Current(), Screen::Game);
    ASSERT_TRUE(WaitFor(Screen::TimesUp, 30));
    // The times-up screen may bring an interstitial: that closes first, then the menu quits.
    if (Sdk::AdNetwork::Agent()->IsInterstitialShowing()) {
        EXPECT_TRUE(back.Press());
        Step(2);
    }
    // With nothing open, the times-up screen counts as a menu like the start screen, so the press
    // is left unhandled and the app may quit.
    EXPECT_FALSE(back.Press());
}
