// The player as a person or a script runs it: its exit codes, what it prints and the files it leaves.
#include "E2eSupport.h"

#include <sstream>
#include <sys/wait.h>

namespace {

struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every argument is single-quoted for the shell; the test's own paths contain no quotes.
Run Player(const E2e::TempDir& dir, const std::vector<std::string>& args,
           const std::string& environment = "") {
    std::string command = environment + " '" + std::string(ZIMBLE_PLAYER) + "'";
    for (const auto& arg : args) {
        command += " '" + arg + "'";
    }
    const auto out = dir.Path() / "stdout.txt";
    const auto err = dir.Path() / "stderr.txt";
    command += " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    Run run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

// A copy of the shipped assets to break on purpose.
std::filesystem::path CopyAssets(const E2e::TempDir& dir) {
    const auto copy = dir.Path() / "assets";
    std::filesystem::copy(E2e::SourceAssets(), copy, std::filesystem::copy_options::recursive);
    return copy;
}

} // namespace

TEST(Player, PlaysTwoAutoplayedGamesHeadlessAndRecordsThem) {
    E2e::TempDir dir;
    const auto data = dir.Path() / "data";
    const auto run =
        Player(dir, {"-headless", "-autoplay", "-games", "2", "-seed", "5", "-data", data.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    for (const char* file : {"product.jsonl", "app.jsonl"}) {
        const auto summaries = E2e::Named(E2e::ReadEvents(data / "analytics" / file), "Soundboard_EndOfGame");
        ASSERT_EQ(summaries.size(), 2u) << file;
        for (const auto& summary : summaries) {
            const auto& properties = summary["properties"];
            EXPECT_FALSE(properties.empty()) << file;
            int counts = 0;
            for (const auto& [key, value] : properties.items()) {
                counts += key.size() > 6 && key.compare(key.size() - 6, 6, "_count") == 0;
            }
            EXPECT_GE(counts, 9) << "every sound button was tapped in " << file;
            for (const char* field : {"time", "clock"}) {
                EXPECT_TRUE(summary.contains(field)) << field;
            }
        }
    }
    // What a person watching wants to see.
    for (const char* text : {"Screen: start menu", "Screen: game 1", "Screen: times up", "Screen: game 2",
                             "tap Sound_boing", "press Long_", "release Long_", "slide MusicVolumeSlider",
                             "tap ResetFxButton", "Soundboard_EndOfGame:", "Played 2 games"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
    // Engine log lines: stderr and the log file, one per line with their level.
    EXPECT_NE(run.err.find("Info: [INFO] Attempting to load scene: soundboard..."), std::string::npos);
    const auto log = ReadAll(data / "player.log");
    EXPECT_NE(log.find("[INFO] Attempting to load scene: zimble..."), std::string::npos);
    EXPECT_EQ(log.find("Error: "), std::string::npos) << log;
    EXPECT_EQ(log.find("zimble-local-product-analytics"), std::string::npos) << "the API key never in clear";
    EXPECT_EQ(ReadAll(data / "analytics" / "product.jsonl").find("zimble-local-product-analytics"),
              std::string::npos);
}

TEST(Player, SameSeedPlaysTheSameGames) {
    E2e::TempDir dir;
    std::vector<std::string> outputs;
    for (int i = 0; i < 2; ++i) {
        const auto data = dir.Path() / ("data" + std::to_string(i));
        const auto run =
            Player(dir, {"-headless", "-autoplay", "-games", "1", "-seed", "11", "-data", data.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        outputs.push_back(run.out.substr(0, run.out.find("Played")));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

TEST(Player, BadCommandLinesGetTheUsageAndExitCode2) {
    E2e::TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"-games", "2", "-games", "3"}, {"-speed", "9"}, {"-games", "many"}, {"-data"}, {"-headless", "yes"}};
    for (const auto& args : cases) {
        const auto run = Player(dir, args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_NE(run.err.find("usage: "), std::string::npos) << args[0];
        EXPECT_TRUE(run.out.empty()) << "nothing is played: " << run.out;
    }
}

TEST(Player, BrokenAssetsStopStartUpWithTheReason) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> breakIt;
        const char* reason;
    };
    const Case cases[] = {
        {"no configReference",
         [](const std::filesystem::path& a) {
             std::filesystem::remove(a / "Resources" / "configReference.json");
         },
         "[ERROR] No `configReference` asset found! Create a `AppBaseConfigReference` instance named "
         "`configReference` "
         "inside `Resources`."},
        {"no SoundboardConfig",
         [](const std::filesystem::path& a) {
             std::ofstream(a / "Resources" / "configReference.json")
                 << R"({"type": "SoundboardConfigReference", "fields": {"AppBaseConfig": {"fields": {"SceneToLoad": "soundboard"}}}})";
         },
         "[ERROR] No SoundboardConfig is set in the 'configReference' asset."},
        {"scene not in the build list",
         [](const std::filesystem::path& a) {
             std::ofstream(a / "scenes" / "build.json") << R"({"scenes": ["appbase", "zimble"]})";
         },
         "Scene 'soundboard' couldn't be loaded"},
        {"game scene without its app",
         [](const std::filesystem::path& a) {
             std::ofstream(a / "scenes" / "zimble.scene.json")
                 << R"({"objects": [{"name": "Nothing here"}]})";
         },
         "[ERROR] No `soundboardApp` found on scene! "},
    };
    for (const auto& c : cases) {
        E2e::TempDir dir;
        const auto assets = CopyAssets(dir);
        c.breakIt(assets);
        const auto run =
            Player(dir, {"-headless", "-autoplay", "-games", "1", "-data", (dir.Path() / "data").string()},
                   "ZIMBLE_ASSETS_DIR='" + assets.string() + "'");
        EXPECT_NE(run.exitCode, 0) << c.name;
        EXPECT_NE(run.out.find("Start-up failed: "), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_NE(run.out.find(c.reason), std::string::npos) << c.name << "\n" << run.out;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << "logged at error level: " << c.name;
    }
}

// Lays out a prefix as `cmake --install` does (bin/zimble, share/zimble) and runs the player from
// another folder with none of the developer variables set.
TEST(Player, FindsItsAssetsNextToItsExecutableAndNowhereElse) {
    struct Case {
        const char* name;
        bool shareAssets;
        const char* assetsVariable; // relative to the temporary folder; empty: unset
        int exitCode;
        const char* output;
    };
    const Case cases[] = {
        {"installed layout", true, "", 0, "Played 1 game"},
        {"no assets installed", false, "", 1, "Start-up failed: no game assets in "},
        {"override to an empty folder", true, "empty", 1, "Start-up failed: no game assets in "},
        {"override to a copy", false, "prefix/share/copy", 0, "Played 1 game"},
    };
    for (const auto& c : cases) {
        E2e::TempDir dir;
        const auto prefix = dir.Path() / "prefix";
        std::filesystem::create_directories(prefix / "bin");
        std::filesystem::create_directories(prefix / "share");
        std::filesystem::create_directories(dir.Path() / "elsewhere");
        std::filesystem::create_directories(dir.Path() / "empty");
        std::filesystem::copy_file(ZIMBLE_PLAYER, prefix / "bin" / "zimble");
        std::filesystem::copy(E2e::SourceAssets(), prefix / "share" / (c.shareAssets ? "zimble" : "copy"),
                              std::filesystem::copy_options::recursive);
        std::string environment = "cd '" + (dir.Path() / "elsewhere").string() +
                                  "' && env -u ZIMBLE_SOURCE_DIR -u ZIMBLE_ASSETS_DIR";
        if (*c.assetsVariable != '\0') {
            environment += " ZIMBLE_ASSETS_DIR='" + (dir.Path() / c.assetsVariable).string() + "'";
        }
        const auto data = dir.Path() / "data";
        const std::string player = (prefix / "bin" / "zimble").string();
        std::string command = environment + " '" + player + "' -headless -autoplay -games 1 -data '" +
                              data.string() + "' >'" + (dir.Path() / "out.txt").string() +
                              "' 2>&1 </dev/null";
        const int status = std::system(command.c_str());
        const auto out = ReadAll(dir.Path() / "out.txt");
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode) << c.name << "\n" << out;
        EXPECT_NE(out.find(c.output), std::string::npos) << c.name << "\n" << out;
        if (c.exitCode != 0) {
            EXPECT_NE(out.find("ZIMBLE_ASSETS_DIR"), std::string::npos) << "says how to mend it: " << out;
        }
    }
}

#if ZIMBLE_TEST_WINDOWED
// In a window a broken start-up must not leave an empty window open: same message, exit 1.
TEST(Player, BrokenAssetsCloseTheWindowWithTheReason) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no xvfb-run";
    }
    E2e::TempDir dir;
    const auto assets = CopyAssets(dir);
    std::filesystem::remove(assets / "Resources" / "configReference.json");
    const auto run = Player(dir, {"-data", (dir.Path() / "data").string()},
                            "ZIMBLE_ASSETS_DIR='" + assets.string() + "' xvfb-run -a");
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("Start-up failed: [ERROR] No `configReference` asset found!"), std::string::npos)
        << run.out;
}
#endif
