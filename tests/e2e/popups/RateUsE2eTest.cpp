/*
 * Runs the headless player as a child process, several times over one temporary data folder, and
 * checks when the rate dialog is offered, what each answer stores and how it affects the
 * interstitial. A test makes one DataFolder and calls its Play in sequence, because the session
 * count in prefs.json carries over from one process to the next. Play turns a finished process
 * into a Run with its exit code, printed text and newly added analytics events. The helpers read
 * the evidence out of a Run, while Ints reads the state left in the folder.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Single quotes stop the shell from expanding anything in a path. A quote inside the text closes
// the string, adds an escaped quote and opens it again, so a'b becomes 'a'\''b'.
std::string Quoted(const std::string& text) {
    std::string quoted(1, '\'');
    for (const char c : text) {
        quoted.append(c == '\'' ? std::string("'\\''") : std::string(1, c));
    }
    return quoted + "'";
}

// A file that can't be opened gives an empty string. Play and Ints rely on that before the player
// has created its files.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Matches don't overlap: "aa" is found once in "aaa". The fragment must not be empty, or the
// search position would never advance.
std::size_t Count(const std::string& text, const std::string& fragment) {
    std::size_t count = 0;
    for (auto at = text.find(fragment); at != std::string::npos;
         at = text.find(fragment, at + fragment.size())) {
        ++count;
    }
    return count;
}

// One data folder shared by several processes of the player.
class DataFolder {
public:
    DataFolder() {
        std::random_device device;
        path = fs::temp_directory_path() /
               ("zimble-popups-e2e-" + std::to_string(device()) + std::to_string(device()));
        fs::create_directories(path);
    }
    ~DataFolder() {
        // With an error code remove_all reports a failure instead of throwing, which would end the
        // test program from inside a destructor.
        std::error_code error;
        fs::remove_all(path, error);
    }
    const fs::path& Path() const { return path; }

    struct Run {
        int ExitCode = -1;
        // Everything the process printed: its console report and its log lines.
        std::string Output;
        // The product analytics lines this process added.
        std::vector<nlohmann::json> Events;
    };

    // Blocks until the process has ended, so two runs never write to the folder at once. The
    // answer goes into the command unquoted and has to be one plain word.
    Run Play(const char* player, int games, const std::string& answer) {
        const auto analytics = path / "analytics" / "product.jsonl";
        // The analytics file is shared by all runs in the folder, so its size beforehand marks
        // where this run's lines begin.
        const auto before = ReadAll(analytics).size();
        const auto output = path / ("run" + std::to_string(++runs) + ".txt");
        const std::string command = Quoted(player) + " -headless -autoplay -games " + std::to_string(games) +
                                    " -rate-answer " + answer + " -data " + Quoted(path.string()) + " > " +
                                    Quoted(output.string()) + " 2>&1";
        const int status = std::system(command.c_str());
        Run run;
        // The status comes from the shell, which passes on the player's exit code. Anything but a
        // normal exit becomes -1, which no ASSERT_EQ with 0 accepts.
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Output = ReadAll(output);
        // If the file held 500 bytes before and 800 after, the last 300 are parsed. The file must
        // not shrink during a run, since substr throws when the start lies past the end.
        std::istringstream added(ReadAll(analytics).substr(before));
        for (std::string line; std::getline(added, line);) {
            // The last argument turns exceptions off: a line that isn't JSON comes back as a
            // discarded value and is skipped.
            auto event = nlohmann::json::parse(line, nullptr, false);
            if (!event.is_discarded()) {
                run.Events.push_back(std::move(event));
            }
        }
        return run;
    }

    // The stored integers; absent keys are missing from the map.
    std::map<std::string, int> Ints() const {
        const auto prefs = nlohmann::json::parse(ReadAll(path / "prefs.json"), nullptr, false);
        std::map<std::string, int> ints;
        if (prefs.is_object()) {
            for (const auto& [key, value] : prefs.items()) {
                // Strings and fractions are left out too, so a key holding the wrong kind looks
                // the same as an absent one.
                if (value.is_number_integer()) {
                    ints[key] = value.get<int>();
                }
            }
        }
        return ints;
    }

private:
    fs::path path;
    int runs = 0;
};

std::vector<std::string> RateUsSelections(const DataFolder::Run& run) {
    std::vector<std::string> selections;
    for (const auto& event : run.Events) {
        // The event name is tested first, so properties is looked up on select events only. Those
        // must carry it, because indexing a const json needs an existing key.
        if (event.value("event", "") == "select" &&
            event["properties"].value("contentType", "") == "rateUs") {
            selections.push_back(event["properties"].value("itemId", ""));
        }
    }
    return selections;
}

std::size_t InterstitialAttempts(const DataFolder::Run& run) {
    std::size_t attempts = 0;
    for (const auto& event : run.Events) {
        const auto name = event.value("event", "");
        // Shown, skipped and failed all count, so the result tells whether the game tried,
        // whatever became of the ad.
        attempts += name == "mon_interstitial_showed" || name == "mon_interstitial_skipped" ||
                    name == "mon_interstitial_show_failed";
    }
    return attempts;
}

// The tests append True or False to this prefix. Counting the bare prefix finds either, so zero
// means the question never came up.
constexpr const char* Offer = "Trying to show rate, should?: ";
constexpr const char* StoreLink = "market://details?id=com.tavrin.zimble";

TEST(RateUsE2e, TheThirdProcessOffersTheDialogAndASnoozeIsStored) {
    DataFolder data;
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        const auto run = data.Play(ZIMBLE_PLAYER, 1, "neutral");
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        EXPECT_EQ(Count(run.Output, Offer), 0u);
        EXPECT_EQ(InterstitialAttempts(run), 1u);
        // Each process adds one to sc, so it equals the session number.
        EXPECT_EQ(data.Ints().at("sc"), session);
    }
    const auto third = data.Play(ZIMBLE_PLAYER, 1, "neutral");
    ASSERT_EQ(third.ExitCode, 0) << third.Output;
    EXPECT_EQ(Count(third.Output, std::string(Offer) + "True"), 1u);
    EXPECT_EQ(InterstitialAttempts(third), 0u) << "the game that offered the dialog shows no interstitial";
    EXPECT_EQ(RateUsSelections(third), std::vector<std::string>{"Neutral"});
    const auto ints = data.Ints();
    EXPECT_EQ(ints.at("sc"), 3);
    // A neutral answer leaves 3 in rs and a value in rss; the accepting test below expects 2 and
    // no rss.
    EXPECT_EQ(ints.at("rs"), 3);
    EXPECT_EQ(ints.at("rss"), 9);
    EXPECT_EQ(Count(third.Output, StoreLink), 0u);
}

TEST(RateUsE2e, AYesInAFreshFolderStoresAcceptedAndAsksForTheStorePage) {
    DataFolder data;
    for (int session = 1; session <= 2; ++session) {
        ASSERT_EQ(data.Play(ZIMBLE_PLAYER, 1, "positive").ExitCode, 0);
    }
    const auto third = data.Play(ZIMBLE_PLAYER, 1, "positive");
    ASSERT_EQ(third.ExitCode, 0) << third.Output;
    EXPECT_EQ(Count(third.Output, std::string(Offer) + "True"), 1u);
    EXPECT_EQ(RateUsSelections(third), std::vector<std::string>{"Positive"});
    EXPECT_EQ(data.Ints().at("rs"), 2);
    EXPECT_FALSE(data.Ints().contains("rss"));
    // The prefix and the newline pin down the whole end of the line, so a link with anything after
    // it would not match.
    EXPECT_NE(third.Output.find(std::string("Info: ") + StoreLink + "\n"), std::string::npos) << third.Output;
    EXPECT_NE(third.Output.find(std::string("OpenAppRatingPage: would open ") + StoreLink),
              std::string::npos);
    // Accepted is final: a later process only logs that it should not ask.
    const auto fourth = data.Play(ZIMBLE_PLAYER, 1, "positive");
    EXPECT_EQ(Count(fourth.Output, std::string(Offer) + "False"), 1u);
    EXPECT_EQ(InterstitialAttempts(fourth), 1u);
}

TEST(RateUsE2e, TheNinetySecondOfferFiresOncePerGameApplication) {
    DataFolder data;
    for (int session = 1; session <= 2; ++session) {
        ASSERT_EQ(data.Play(ZIMBLE_PLAYER, 1, "neutral").ExitCode, 0);
    }
    // Ten games of about 19 s: the offer at 90 s comes in the middle, once; every game end asks too.
    const auto run = data.Play(ZIMBLE_PLAYER, 10, "neutral");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    // Ten game ends and the 90 s offer make eleven questions: one gets True and the other ten get
    // False.
    EXPECT_EQ(Count(run.Output, std::string(Offer) + "True"), 1u);
    EXPECT_EQ(Count(run.Output, std::string(Offer) + "False"), 10u);
    EXPECT_EQ(RateUsSelections(run), std::vector<std::string>{"Neutral"});
}

TEST(RateUsE2e, AnUnansweredDialogDoesNotKeepThePlayerAndStoresNothing) {
    DataFolder data;
    for (int session = 1; session <= 2; ++session) {
        ASSERT_EQ(data.Play(ZIMBLE_PLAYER, 1, "none").ExitCode, 0);
    }
    const auto third = data.Play(ZIMBLE_PLAYER, 1, "none");
    ASSERT_EQ(third.ExitCode, 0) << third.Output;
    EXPECT_EQ(Count(third.Output, std::string(Offer) + "True"), 1u);
    // No select event and no rs: leaving the dialog open must not be recorded as any answer.
    EXPECT_TRUE(RateUsSelections(third).empty());
    EXPECT_FALSE(data.Ints().contains("rs"));
}

TEST(RateUsE2e, TheIosTargetWarnsThatTheBridgeIsMissingAndStoresNothing) {
    DataFolder data;
    for (int session = 1; session <= 3; ++session) {
        SCOPED_TRACE(session);
        const auto run = data.Play(ZIMBLE_PLAYER_IOS, 1, "positive");
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        // The first two sessions only build up the count; the third is the one that offers the
        // dialog.
        if (session == 3) {
            EXPECT_EQ(Count(run.Output, std::string(Offer) + "True"), 1u);
            EXPECT_EQ(Count(run.Output, "Warning: Android native interop is not available on IPhonePlayer"),
                      1u);
            EXPECT_EQ(InterstitialAttempts(run), 0u) << "the flow still counts the dialog as shown";
        }
    }
    const auto ints = data.Ints();
    EXPECT_EQ(ints.at("sc"), 3);
    // The answer was positive, yet neither key appears, while sc still counted all three sessions.
    EXPECT_FALSE(ints.contains("rs"));
    EXPECT_FALSE(ints.contains("rss"));
}

TEST(RateUsE2e, StoredValuesOfTheWrongKindOrOutOfRangeDoNotStopThePlayer) {
    DataFolder data;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // player starts.
    std::ofstream(data.Path() / "prefs.json")
        << R"({"sc": "two", "rs": "declined", "rss": -5.5, "other": 99999999999})";
    const auto run = data.Play(ZIMBLE_PLAYER, 1, "neutral");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    // The unreadable count starts again from nothing: this is the first counted session.
    EXPECT_EQ(data.Ints().at("sc"), 1);
    EXPECT_EQ(Count(run.Output, Offer), 0u);
}

} // namespace
