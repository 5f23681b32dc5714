/*
 * Starts the real player through Play() with ad, remote-config, cloud and push options, then
 * checks the analytics events and log lines collected in the PlayerRun. Where a test goes on to
 * read those, it asserts the exit code first. Game lengths come from the Clock of the events and
 * are compared with one frame of tolerance. Remote documents reach the player as files from a
 * TempFolder or over HTTP from DocumentServer, and both have to stay alive until Play() returns.
 */
#include "PlayerRun.h"
#include "support/ReservedPort.h"
#include "support/WaitFor.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace {

using AdsE2e::Play;
using AdsE2e::PlayerRun;
using AdsE2e::ProductEvent;
using AdsE2e::TempFolder;
using testing::DoubleNear;
using testing::Each;

constexpr double Frame = 1.0 / 60.0;

bool Has(const PlayerRun& run, const std::string& name) {
    return !run.Named(name).empty();
}

// What happened at each game end: "showed", "skipped", "show_failed" (the interstitial events).
std::vector<ProductEvent> GameEndAds(const PlayerRun& run) {
    std::vector<ProductEvent> ends;
    for (const auto& event : run.Events) {
        // The order of the log is kept, so as long as each game end logs one of the three, element
        // i belongs to game i + 1. The tests that index the list check its size first.
        if (event.Name == "mon_interstitial_showed" || event.Name == "mon_interstitial_skipped" ||
            event.Name == "mon_interstitial_show_failed") {
            ends.push_back(event);
        }
    }
    return ends;
}

// The last line must be marked RemoteValue, not DefaultValue, which proves that the value came
// from a fetched document. seconds is the text as printed, such as `18`.
void ExpectRemoteLines(const PlayerRun& run, const std::string& seconds) {
    EXPECT_TRUE(run.LogHas("RemoteConfig setting defaults..."));
    EXPECT_TRUE(run.LogHas("RemoteConfig defaults set."));
    EXPECT_TRUE(run.LogHas("Fetching data..."));
    EXPECT_TRUE(run.LogHas("Fetch completed successfully!"));
    EXPECT_TRUE(run.LogHas("Remote data loaded and ready (last fetch time "));
    EXPECT_TRUE(run.LogHas("Current Keys:"));
    EXPECT_TRUE(run.LogHas("    config_gameplay_seconds = " + seconds + " (RemoteValue)"));
}

TEST(AdsE2eTest, ThreeGamesRequestLoadAndShowAdsWithTheBundledDocument) {
    const auto run = Play(3);
    ASSERT_EQ(run.ExitCode, 0);
    for (const char* name : {"mon_banner_requested", "mon_banner_loaded", "mon_interstitial_requested",
                             "mon_interstitial_loaded"}) {
        EXPECT_TRUE(Has(run, name)) << name;
    }
    EXPECT_THAT(run.GameLengths(), testing::ElementsAre(DoubleNear(18.0, Frame), DoubleNear(18.0, Frame),
                                                        DoubleNear(18.0, Frame)));
    // 18-second games end far more than 7 seconds apart: every game end shows one.
    const auto ends = GameEndAds(run);
    ASSERT_EQ(ends.size(), 3u);
    for (const auto& end : ends) {
        EXPECT_EQ(end.Name, "mon_interstitial_showed");
    }
    // After each show the next interstitial is requested.
    EXPECT_GE(run.Named("mon_interstitial_requested").size(), 3u);
    ExpectRemoteLines(run, "18");
    EXPECT_TRUE(run.LogHas("Received Registration Token: "));
}

TEST(AdsE2eTest, AFiveSecondDocumentMakesEveryGameFiveSecondsAndPacingSkipsInsideTheInterval) {
    TempFolder folder;
    const auto run =
        Play(4, {"-remote-config", folder.Document("five.json", R"({"config_gameplay_seconds": 5})")});
    ASSERT_EQ(run.ExitCode, 0);
    const auto lengths = run.GameLengths();
    ASSERT_EQ(lengths.size(), 4u);
    EXPECT_THAT(lengths, Each(DoubleNear(5.0, Frame)));
    ExpectRemoteLines(run, "5");

    const auto ends = GameEndAds(run);
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_EQ(ends[0].Name, "mon_interstitial_showed");
    // The interval counts from the last ad shown, so a skip must not move this mark. With game
    // ends 6 seconds apart, an ad at 0 makes the end at 6 a skip, the one at 12 a show, and the
    // one at 18 a skip again, being 6 after 12.
    double lastShown = ends[0].Clock;
    int skipped = 0;
    for (std::size_t i = 1; i < ends.size(); ++i) {
        if (ends[i].Name == "mon_interstitial_skipped") {
            ++skipped;
            EXPECT_LT(ends[i].Clock - lastShown, 7.0 + Frame);
        } else {
            EXPECT_EQ(ends[i].Name, "mon_interstitial_showed");
            EXPECT_GE(ends[i].Clock - lastShown, 7.0);
            lastShown = ends[i].Clock;
        }
    }
    EXPECT_GE(skipped, 1) << "games 6 seconds apart must hit the 7-second interval";
}

TEST(AdsE2eTest, WithNoFillEveryFailedLoadIsRetriedThreeGameSecondsLater) {
    const auto run = Play(2, {"-ad-fill", "0"});
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_FALSE(Has(run, "mon_banner_loaded"));
    EXPECT_FALSE(Has(run, "mon_interstitial_loaded"));
    for (const std::string kind : {"banner", "interstitial"}) {
        SCOPED_TRACE(kind);
        int retries = 0;
        // -1 means no failed load is waiting for its retry. The first request therefore isn't
        // counted, and each retry resets the mark so that it pairs with one failure.
        double failedAt = -1.0;
        for (const auto& event : run.Events) {
            if (event.Name == "mon_" + kind + "_load_failed") {
                EXPECT_EQ(event.Error, "509(509) No fill");
                failedAt = event.Clock;
            } else if (event.Name == "mon_" + kind + "_requested" && failedAt >= 0.0) {
                // The tiny margin absorbs rounding when two doubles are subtracted; the upper
                // bound of about 3.033 allows the retry two more frames.
                EXPECT_GE(event.Clock - failedAt, 3.0 - 1e-9);
                EXPECT_LE(event.Clock - failedAt, 3.0 + 2 * Frame);
                ++retries;
                failedAt = -1.0;
            }
        }
        // Two games make 36 seconds, or nine cycles of 4 seconds; the first request is no retry,
        // which leaves 8.
        EXPECT_GE(retries, 8) << "two 18-second games hold many 4-second request cycles";
    }
    // Nothing ever loads, so a game end finds nothing to show.
    for (const auto& end : GameEndAds(run)) {
        EXPECT_EQ(end.Name, "mon_interstitial_show_failed");
    }
}

TEST(AdsE2eTest, RunsWithTheSameSeedBehaveTheSame) {
    const auto first = Play(2, {"-ad-fill", "0.5", "-seed", "7"});
    const auto second = Play(2, {"-ad-fill", "0.5", "-seed", "7"});
    ASSERT_EQ(first.ExitCode, 0);
    ASSERT_EQ(second.ExitCode, 0);
    const auto ads = [](const PlayerRun& run) {
        std::vector<std::pair<std::string, double>> list;
        for (const auto& event : run.Events) {
            if (event.Name.rfind("mon_", 0) == 0 || !event.Screen.empty()) {
                list.emplace_back(event.Name + event.Screen, event.Clock);
            }
        }
        return list;
    };
    EXPECT_EQ(ads(first), ads(second));
    // Equal lists would say little if every load had gone the same way, so the run must contain a
    // success and a failure.
    EXPECT_TRUE(Has(first, "mon_interstitial_loaded") || Has(first, "mon_banner_loaded"));
    EXPECT_TRUE(Has(first, "mon_interstitial_load_failed") || Has(first, "mon_banner_load_failed"));
}

// Serves the remote document on 127.0.0.1.
class DocumentServer {
public:
    DocumentServer() {
        server.Get("/five.json", [](const httplib::Request&, httplib::Response& response) {
            // A number sent as text must give the same five-second games as the bare 5 in the file
            // test.
            response.set_content(R"({"config_gameplay_seconds": "5"})", "application/json");
        });
        server.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("down for maintenance", "text/plain");
        });
        // Binding comes before the thread starts, so the port is known and Url() works once the
        // constructor returns. Waiting for is_running() keeps a fetch, or the stop() in the
        // destructor, from coming before the server listens.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        EXPECT_TRUE(TestSupport::WaitFor([this] { return server.is_running(); }))
            << "the document server did not start";
    }
    ~DocumentServer() {
        // stop() makes listen_after_bind() return, which lets join() finish. Without the join,
        // destroying a thread that is still joinable would end the test program.
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    httplib::Server server;
    int port = 0;
    std::thread thread;
};

TEST(AdsE2eTest, TheSameOverHttpFromALocalServer) {
    DocumentServer server;
    const auto run = Play(2, {"-remote-config", server.Url("/five.json")});
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_THAT(run.GameLengths(), Each(DoubleNear(5.0, Frame)));
    // Each also accepts an empty list, so the count shows that the games were really played.
    EXPECT_EQ(run.GameLengths().size(), 2u);
    ExpectRemoteLines(run, "5");
}

TEST(AdsE2eTest, BadRemoteDocumentsAreLoggedAndTheGameKeepsEighteenSeconds) {
    DocumentServer server;
    TempFolder folder;
    const TestSupport::ReservedPort nobody;
    // In the first four rows no readable document arrives and the log says that the fetch failed.
    // In the last three the fetch works but the value is of no use: a list leaves the default in
    // place, while `five` and `NaN` are listed as remote values and the game still lasts 18
    // seconds.
    const struct {
        std::string Name;
        std::string Address;
        std::string Line;
    } cases[] = {
        {"not JSON", folder.Document("bad.json", "config_gameplay_seconds: 5"),
         "Fetch encountered an error."},
        {"server error", server.Url("/broken"), "Fetch encountered an error."},
        {"unreachable", nobody.Url("/five.json"), "Fetch encountered an error."},
        {"missing file", "file://" + (folder.Path() / "absent.json").string(),
         "Fetch failed for unknown reason"},
        {"wrong type", folder.Document("list.json", R"({"config_gameplay_seconds": [5]})"),
         "    config_gameplay_seconds = 18 (DefaultValue)"},
        {"unparsable text", folder.Document("text.json", R"({"config_gameplay_seconds": "five"})"),
         "    config_gameplay_seconds = five (RemoteValue)"},
        {"not a number", folder.Document("nan.json", R"({"config_gameplay_seconds": "NaN"})"),
         "    config_gameplay_seconds = NaN (RemoteValue)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto run = Play(1, {"-remote-config", c.Address});
        ASSERT_EQ(run.ExitCode, 0);
        EXPECT_THAT(run.GameLengths(), testing::ElementsAre(DoubleNear(18.0, Frame)));
        EXPECT_TRUE(run.LogHas(c.Line));
        EXPECT_TRUE(run.LogHas("Current Keys:"));
    }
}

TEST(AdsE2eTest, AnUnavailableCloudLeavesRemoteConfigurationAloneAndTheGameOnItsDefault) {
    const auto run = Play(1, {"-cloud-status", "3"});
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.LogHas("Could not resolve all Cloud dependencies: UnavailableMissing"));
    // The defaults aren't set through RemoteConfig here, so the 18 seconds checked below come from
    // the game itself.
    EXPECT_FALSE(run.LogHas("RemoteConfig setting defaults..."));
    EXPECT_FALSE(run.LogHas("Received Registration Token: "));
    EXPECT_THAT(run.GameLengths(), testing::ElementsAre(DoubleNear(18.0, Frame)));
    EXPECT_TRUE(Has(run, "mon_banner_loaded")) << "ads do not depend on the cloud";
}

TEST(AdsE2eTest, MessagesDroppedIntoThePushFolderAreLogged) {
    const auto run = Play(1, {}, [](const std::filesystem::path& data) {
        std::filesystem::create_directories(data / "push");
        std::ofstream(data / "push" / "hello.json")
            << R"({"from": "campaign-42", "notification": {"title": "Hi"}})";
    });
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.LogHas("Received a new message from: campaign-42"));
    // The data folder can still be inspected because the run holds its temporary folder. The
    // message file has to be gone once the player has logged it.
    EXPECT_FALSE(std::filesystem::exists(run.Data / "push" / "hello.json"));
    EXPECT_TRUE(std::filesystem::exists(run.Data / "push" / "registration-token"));
}

TEST(AdsE2eTest, PlayerOptionsOutOfRangeAreRefused) {
    // The first list spells out its type because plain braces give the compiler nothing to deduce
    // the element type from. `nan` has its own row as comparisons with it are false, so a test for
    // less than 0 alone would let it through.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"-ad-fill", "1.5"},
                                                  {"-ad-fill", "abc"},
                                                  {"-ad-latency", "-1"},
                                                  {"-ad-latency", "nan"},
                                                  {"-cloud-status", "8"},
                                                  {"-remote-config", "ftp://x"}}) {
        SCOPED_TRACE(words[0] + " " + words[1]);
        EXPECT_EQ(Play(1, words).ExitCode, 2);
    }
}

} // namespace
