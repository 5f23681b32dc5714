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
