// The player as a person or a script runs it: its exit codes, what it prints and the files it leaves.
#include "E2eSupport.h"
#include "support/PrivateXvfb.h"

#include <algorithm>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using TestSupport::HaveXvfb;
using TestSupport::PrivateXvfb;

namespace {

// Runs the built player as a child process and checks its exit code, its printed text and the
// files it leaves. Most tests make a temporary folder, hand Player an argument list and perhaps a
// shell prefix, and get back a Run to search for expected phrases. Player builds one shell
// command, sends the output to files in that folder and reads them back once the process has
// ended. Exit code 0 stands for a finished run, 1 for a failed start-up and 2 for a refused
// command line or set-up. Tests that need a window are compiled under ZIMBLE_TEST_WINDOWED, and
// those that use a private X server skip when Xvfb is not installed.
struct Run {
    // Stays -1 when the process did not exit normally; real exit codes run from 0 to 255, so the
    // two cannot be confused.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that is missing or cannot be opened gives an empty string, not an error, so a check that
// some text is present also fails when the file was not written.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every argument is single-quoted for the shell; the test's own paths contain no quotes.
Run Player(const E2e::TempDir& dir, const std::vector<std::string>& args,
           const std::string& environment = "") {
    // A run that may open a window loads the X and D-Bus client libraries, which keep allocations
    // for the life of the process that a leak checker would report; headless runs stay checked.
    const bool headless = std::find(args.begin(), args.end(), "-headless") != args.end();
    // The environment text goes in front of the program, so it can hold variable assignments, a
    // wrapper such as `timeout 60 env ...`, or `cd ... &&`. The leak setting is an assignment on
    // the first command of the line: with a leading `cd` it would apply to `cd` and not to the
    // player, so combine `cd` with headless runs.
    std::string command = (headless ? "" : "ASAN_OPTIONS=detect_leaks=0 ") + environment + " '" +
                          std::string(ZIMBLE_PLAYER) + "'";
    for (const auto& arg : args) {
        command += " '" + arg + "'";
    }
    const auto out = dir.Path() / "stdout.txt";
    const auto err = dir.Path() / "stderr.txt";
    // Both files are overwritten by each run, so one TempDir can serve several calls; Run holds
    // its own copies of the text. With stdin on /dev/null the player cannot wait for input from a
    // terminal.
    command += " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    Run run;
    // The status from std::system is in wait() form and must be unpacked. A run stopped by a
    // `timeout` prefix arrives here as 124, the code of `timeout` itself, so it fails a check for
    // 0, 1 or 2.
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

// Plays one seeded run from start to end, then looks at it from three sides: the analytics files,
// the story told on stdout, and the engine log on stderr and in player.log.
TEST(Player, PlaysTwoAutoplayedGamesHeadlessAndRecordsThem) {
    E2e::TempDir dir;
    const auto data = dir.Path() / "data";
    const auto run =
        Player(dir, {"-headless", "-autoplay", "-games", "2", "-seed", "5", "-data", data.string()});
    // An assertion, not an expectation: the files read below mean nothing if the run failed.
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    // Both analytics files must hold one summary for each of the two games.
    for (const char* file : {"product.jsonl", "app.jsonl"}) {
        const auto summaries = E2e::Named(E2e::ReadEvents(data / "analytics" / file), "Soundboard_EndOfGame");
        ASSERT_EQ(summaries.size(), 2u) << file;
        for (const auto& summary : summaries) {
            const auto& properties = summary["properties"];
            EXPECT_FALSE(properties.empty()) << file;
            int counts = 0;
            for (const auto& [key, value] : properties.items()) {
                // Counts the keys ending in "_count", which has 6 characters. The size test comes
                // first because key.size() - 6 is unsigned and would wrap for a shorter key,
                // making compare throw. "sound_boing_count" has 17 characters, so the comparison
                // starts at 11 and matches.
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
    // Engine log lines: stderr and the log file, one per line with their level, told once.
    EXPECT_NE(run.err.find("\n[INFO] Attempting to load scene: soundboard..."), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Info: [INFO]"), std::string::npos) << run.err;
    const auto log = ReadAll(data / "player.log");
    // player.log is checked for an earlier scene load than stderr is, which shows that the file
    // takes in the start of the run too.
    EXPECT_NE(log.find("[INFO] Attempting to load scene: zimble..."), std::string::npos);
    EXPECT_EQ(log.find("Error: "), std::string::npos) << log;
    EXPECT_EQ(log.find("zimble-local-product-analytics"), std::string::npos) << "the API key never in clear";
    EXPECT_EQ(ReadAll(data / "analytics" / "product.jsonl").find("zimble-local-product-analytics"),
              std::string::npos);
}

// Runs the player twice with seed 11 and compares the printed course of the game. Each run has a
// data folder of its own, so the second cannot pick up anything the first one saved.
TEST(Player, SameSeedPlaysTheSameGames) {
    E2e::TempDir dir;
    std::vector<std::string> outputs;
    for (int i = 0; i < 2; ++i) {
        const auto data = dir.Path() / ("data" + std::to_string(i));
        const auto run =
            Player(dir, {"-headless", "-autoplay", "-games", "1", "-seed", "11", "-data", data.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Cuts off the closing "Played ..." line, since that line can name the data folder, and
        // the folders differ between the runs. If the word is missing, find gives npos and the
        // whole output is kept.
        outputs.push_back(run.out.substr(0, run.out.find("Played")));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

// A mistake is said in one line, with the way to the options; the user's words come back escaped.
TEST(Player, BadCommandLinesSayWhyInOneLineAndExitCode2) {
    E2e::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string why;
    };
    // The last case carries raw escape and bell bytes in the argument, while its expected text has
    // doubled backslashes: the player must print the four visible characters \x1b in place of the
    // byte.
    const Case cases[] = {
        {{"-games", "2", "-games", "3"}, "games"},
        {{"-speed", "9"}, "unexpected argument '9'"},
        {{"-games", "many"}, "-games needs a whole number from 1 to 100000, not 'many'"},
        {{"-data"}, "-data needs a value"},
        {{"-headless", "yes"}, "unexpected argument 'yes'"},
        {{"-x\x1b]0;owned\x07\x1b[2J"}, "unknown option -x\\x1b]0;owned\\x07\\x1b[2J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const auto run = Player(dir, c.args);
        EXPECT_EQ(run.exitCode, 2);
        const auto lines = std::count(run.err.begin(), run.err.end(), '\n');
        // Two newlines: one ends the reason, the other ends the line that points to -help.
        EXPECT_EQ(lines, 2) << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(" -help' for the options.\n"), std::string::npos) << run.err;
        // No raw escape byte may reach stderr, where a terminal would act on it, for example by
        // changing its title or clearing the screen.
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << "nothing is played: " << run.out;
    }
}

// Each case spoils one thing in its own fresh copy of the assets, so the damage does not add up
// and the reason found belongs to that case alone.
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
             // Opening the stream empties the shipped file, and the temporary stream closes at the
             // end of this statement, so the new text is on disk before the player starts. The
             // replacement still names a scene to load but has no SoundboardConfig, which gets
             // start-up past the first check and on to the one under test.
             std::ofstream(a / "Resources" / "configReference.json")
                 << R"({"type": "SoundboardConfigReference", "fields": {"AppBaseConfig": {"fields": {"SceneToLoad": "soundboard"}}}})";
         },
         "[ERROR] No SoundboardConfig is set in the 'configReference' asset."},
        {"scene not in the build list",
         [](const std::filesystem::path& a) {
             // The scene file itself stays in place; just its name is left out of the list, so
             // being on disk is not enough for a scene to load.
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
        // A crash would satisfy this check as well; the messages checked next are what tell an
        // orderly refusal from one.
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
        // A copy, not a link, so that the path of the running executable lies inside the prefix.
        std::filesystem::copy_file(ZIMBLE_PLAYER, prefix / "bin" / "zimble");
        // The assets are in the prefix in each case, but under the name "copy" when shareAssets is
        // false. The second case thus shows that a neighbouring folder of another name is not
        // picked up, and the fourth points the variable at that same folder.
        std::filesystem::copy(E2e::SourceAssets(), prefix / "share" / (c.shareAssets ? "zimble" : "copy"),
                              std::filesystem::copy_options::recursive);
        // The command is built here because Player starts the program from its build location, not
        // the copy in the prefix. Starting in an empty folder keeps assets from being found by way
        // of the current folder.
        std::string environment = "cd '" + (dir.Path() / "elsewhere").string() +
                                  "' && env -u ZIMBLE_SOURCE_DIR -u ZIMBLE_ASSETS_DIR";
        if (*c.assetsVariable != '\0') {
            // `env` handles its -u options before its assignments, so the variable is first
            // cleared and then set for this run. In the third case share/zimble is present and the
            // run must still fail: an override is not backed up by the installed assets.
            environment += " ZIMBLE_ASSETS_DIR='" + (dir.Path() / c.assetsVariable).string() + "'";
        }
        const auto data = dir.Path() / "data";
        const std::string player = (prefix / "bin" / "zimble").string();
        // Here stdout and stderr share one file, so the checks below do not tell which stream
        // carried a message.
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
// In a window a broken start-up must not leave an empty window open, nor a screenshot of it pass
// for a picture of the game: same message, exit 1.
TEST(Player, BrokenAssetsCloseTheWindowWithTheReason) {
    if (!HaveXvfb()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    E2e::TempDir dir;
    const auto assets = CopyAssets(dir);
    std::filesystem::remove(assets / "Resources" / "configReference.json");
    const std::string data = (dir.Path() / "data").string();
    const std::string shot = (dir.Path() / "shot.png").string();
    // One plain windowed run and one that asks for a screenshot; both must give up in the same
    // way.
    const std::vector<std::vector<std::string>> runs = {
        {"-data", data}, {"-data", data, "-screenshot", shot, "-frames", "30"}};
    for (const auto& args : runs) {
        const auto run = Player(dir, args, "ZIMBLE_ASSETS_DIR='" + assets.string() + "' " + PrivateXvfb());
        EXPECT_EQ(run.exitCode, 1) << args.size() << run.out << run.err;
        EXPECT_NE(run.out.find("Start-up failed: [ERROR] No `configReference` asset found!"),
                  std::string::npos)
            << run.out;
    }
}
#endif

namespace {

// A remote document with short games, so that whole runs take a few seconds.
std::string ShortGames(const E2e::TempDir& dir) {
    const auto document = dir.Path() / "short.json";
    std::ofstream(document) << R"({"config_gameplay_seconds": 2})";
    return "file://" + document.string();
}

// A display number no X server listens on.
std::string DeadDisplay() {
    // A number counts as free when neither its socket nor its lock file exists. With X57 present
    // and nothing for 58, the result is ":58".
    for (int n = 57; n < 1000; ++n) {
        const std::string number = std::to_string(n);
        if (!std::filesystem::exists(std::filesystem::path("/tmp/.X11-unix") / ("X" + number)) &&
            !std::filesystem::exists(std::filesystem::path("/tmp") / (".X" + number + "-lock"))) {
            return std::string(":").append(number);
        }
    }
    return ":999";
}

} // namespace

// Help and version are answers, not errors, so they belong on stdout with exit code 0; for help,
// stderr must stay empty.
TEST(Player, HelpAndVersionGoToStdoutAndExit0) {
    E2e::TempDir dir;
    for (const char* help : {"-help", "-h", "--help"}) {
        const auto run = Player(dir, {help});
        EXPECT_EQ(run.exitCode, 0) << help;
        EXPECT_TRUE(run.out.starts_with("usage: ")) << help << run.out;
        EXPECT_NE(run.out.find("Escape, Back"), std::string::npos) << "the keys are listed";
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
    const auto run = Player(dir, {"-version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find(" 0.1.0 "), std::string::npos) << run.out;
}

// Covers runs that would have no audience or no player: no display, a display that does not
// answer, and -headless without anything to play the games.
TEST(Player, ARunNobodyCanSeeOrPlayIsRefused) {
    E2e::TempDir dir;
    const auto data = dir.Path() / "data";
    struct Case {
        std::string environment;
        std::vector<std::string> args;
        const char* reason;
    };
#if ZIMBLE_TEST_WINDOWED
    // A build without the window front end refuses before displays come into it, so both display
    // cases expect the same words there.
    const char* noDisplay = "no display to open a window on";
    const char* deadDisplay = "no display answers";
#else
    const char* noDisplay = "this build has no window front end";
    const char* deadDisplay = noDisplay;
#endif
    // The dead-display case also clears WAYLAND_DISPLAY and SDL_VIDEODRIVER, so that neither can
    // steer the player away from the X display under test.
    const Case cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY", {}, noDisplay},
        {"env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=" + DeadDisplay(), {}, deadDisplay},
        {"", {"-headless"}, "-headless has nobody to play: add -autoplay or -script FILE"},
        {"", {"-headless", "-rate-answer", "positive", "-script", "s"}, "add -autoplay"},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"-data", data.string()});
        // Ended by the timeout, the run would have gone on unseen.
        const auto run = Player(dir, args, "timeout 60 " + c.environment);
        EXPECT_EQ(run.exitCode, 2) << c.reason << "\n" << run.out << run.err;
        // The streams are joined because the test asks that the reason be given once, whichever
        // stream it is on.
        const std::string said = run.out + run.err;
        const auto first = said.find(c.reason);
        EXPECT_NE(first, std::string::npos) << said;
        // Searches again from one character past the first match. If there was no match, first + 1
        // wraps to 0 and this check passes, but the one above has already failed the test.
        EXPECT_EQ(said.find(c.reason, first + 1), std::string::npos) << "said once: " << said;
        EXPECT_EQ(run.out.find("Screen: "), std::string::npos) << "nothing is played: " << run.out;
    }
}

// Where the files go is never a surprise: a data folder in the current folder is said at start, and
// one that cannot be made is said with its real reason, and no end line points at it.
TEST(Player, ADataFolderNobodyWouldGuessOrThatCannotBeMadeIsSaid) {
    E2e::TempDir dir;
    {
        // No -data is given and both variables are unset, so the player has to fall back to the
        // current folder, which the `cd` makes the temporary one.
        const auto run =
            Player(dir, {"-headless", "-autoplay", "-games", "1", "-remote-config", ShortGames(dir)},
                   "cd '" + dir.Path().string() + "' && env -u HOME -u XDG_DATA_HOME");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(
            run.err.find("Neither XDG_DATA_HOME nor HOME is set: prefs, analytics and player.log go to " +
                         (dir.Path() / "zimble-data").string() + " in the current folder"),
            std::string::npos)
            << run.err;
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / "zimble-data" / "player.log"));
    }
    // A home the player may not write to (as root, the run drops to nobody: root may write anywhere).
    const auto home = dir.Path() / "locked-home";
    std::filesystem::create_directory(home);
    // Read and enter, but not write, for the owner and for others. The bits for others matter when
    // the run below drops to another user.
    std::filesystem::permissions(
        home, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                  std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    std::string asSomeoneElse;
    // Permission bits do not hold root back, so as root the folder would be created after all.
    // Without setpriv to change the user, the case cannot be set up and is skipped.
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null") != 0) {
            GTEST_SKIP() << "running as root without setpriv: no folder is unwritable";
        }
        asSomeoneElse = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    }
    // The shell opens the output files before setpriv changes the user, so they can still be
    // written. Exit code 0 is expected: a missing data folder costs the records, not the game.
    const auto run = Player(dir, {"-headless", "-autoplay", "-games", "1", "-remote-config", ShortGames(dir)},
                            "env -u XDG_DATA_HOME HOME='" + home.string() + "' " + asSomeoneElse);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The usual XDG default below HOME, used because XDG_DATA_HOME is unset.
    const auto data = home / ".local" / "share" / "zimble";
    EXPECT_NE(run.err.find("Cannot create the data folder " + data.string() + ": Permission denied"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("Played 1 game; analytics not kept (" + (data / "analytics").string() +
                           " cannot be written)"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(std::filesystem::exists(data));
}

// Neither case passes -games, so the run has to find its own end: three games for -autoplay, one
// for a script.
TEST(Player, HeadlessRunsEndByThemselves) {
    E2e::TempDir dir;
    const auto script = dir.Path() / "taps.script";
    // Each line gives a frame, an action and a target. The hold on Long_hum lasts from frame 130
    // to 160, which is half a second at 60 frames a second.
    std::ofstream(script)
        << "90 click StartButton\n120 click Sound_boing\n130 press Long_hum\n160 release Long_hum\n";
    struct Case {
        std::vector<std::string> args;
        const char* played;
    };
    const Case cases[] = {
        {{"-autoplay"}, "Played 3 games"},
        {{"-script", script.string()}, "Played 1 game;"},
    };
    for (const auto& c : cases) {
#if !ZIMBLE_TEST_WINDOWED
        if (c.args[0] == "-script") {
            continue; // a script needs the front end to find what it taps
        }
#endif
        // c refers to an element of the array, so the difference of addresses is its index: data0
        // for -autoplay, data1 for the script. The check after the loop reads data1, so the order
        // of the cases matters.
        const auto data = dir.Path() / ("data" + std::to_string(&c - cases));
        auto args = c.args;
        args.insert(args.end(), {"-headless", "-remote-config", ShortGames(dir), "-data", data.string()});
        // A run that does not stop by itself is ended after 120 seconds and fails on its exit
        // code.
        const auto run = Player(dir, args, "timeout 120");
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(c.played), std::string::npos) << run.out;
        EXPECT_NE(run.err.find("Product analytics event Soundboard_EndOfGame"), std::string::npos)
            << "a headless run shows its analytics";
    }
#if ZIMBLE_TEST_WINDOWED
    // The script's taps reached the game.
    const auto summaries = E2e::Named(E2e::ReadEvents(dir.Path() / "data1" / "analytics" / "product.jsonl"),
                                      "Soundboard_EndOfGame");
    ASSERT_EQ(summaries.size(), 1u);
    // value() gives 0 for an absent key, so a tap that did not arrive fails the comparison instead
    // of throwing. The press and release of Long_hum together count as one.
    EXPECT_EQ(summaries[0]["properties"].value("sound_boing_count", 0), 1);
    EXPECT_EQ(summaries[0]["properties"].value("sound_hum_loop_count", 0), 1);
#endif
}

#if ZIMBLE_TEST_WINDOWED
// The scripted player plays in a window too, where it can be watched, and the window closes after
// the games; its analytics events stay off the terminal unless asked for.
TEST(Player, AutoplayPlaysInTheWindowAndClosesItAfterTheGames) {
    if (!HaveXvfb()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    E2e::TempDir dir;
    const auto data = dir.Path() / "data";
    // The software renderer and the dummy audio driver let the run do without graphics or sound
    // hardware. The quoted -s option after PrivateXvfb() passes the screen size on to the X
    // server. No -seed is given, so the "autoplay seed 1" expected below is the default.
    const auto run =
        Player(dir, {"-autoplay", "-games", "2", "-remote-config", ShortGames(dir), "-data", data.string()},
               "timeout 120 env SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy " + PrivateXvfb() +
                   " -s '-screen 0 800x1100x24'");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* text : {"(window, autoplay seed 1)", "Screen: game 2", "tap Sound_", "Played 2 games"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    }
    EXPECT_NE(run.err.find("Window "), std::string::npos) << "a real window: " << run.err;
    EXPECT_EQ(run.err.find("Product analytics event"), std::string::npos) << run.err;
    // Quiet on the terminal does not mean unrecorded: both games must still be in the file.
    const auto summaries =
        E2e::Named(E2e::ReadEvents(data / "analytics" / "product.jsonl"), "Soundboard_EndOfGame");
    EXPECT_EQ(summaries.size(), 2u);
}
#endif

#if ZIMBLE_TEST_WINDOWED
// A picture of a late frame is a picture of a game that started long before: the start-up's time
// limit only counts while it is still loading.
TEST(Player, AScreenshotPastTheStartUpLimitIsWritten) {
    constexpr int StartupLimitSeconds = 30; // of game time, for the start menu to show
    E2e::TempDir dir;
    const auto shot = dir.Path() / "late.png";
    // (30 + 4) * 60 = 2040 frames, four seconds of game time past the limit.
    const auto frames = std::to_string(static_cast<int>((StartupLimitSeconds + 4) * 60));
    const auto run = Player(
        dir, {"-screenshot", shot.string(), "-frames", frames, "-data", (dir.Path() / "data").string()},
        "timeout 120");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find("Start-up failed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Wrote " + shot.string() + " (frame " + frames + ")"), std::string::npos)
        << run.out;
    EXPECT_TRUE(std::filesystem::exists(shot));
}

// A step at the last frame number there is never comes, but it must not cut the run short: one past
// it once wrapped the run's end to its first second. Outside names are logged cut.
TEST(Player, AScriptStepAtTheLargestFrameKeepsTheRunGoingUntilTheGamesEnd) {
    E2e::TempDir dir;
    const auto script = dir.Path() / "far.script";
    // 10 * 1024 * 1024 is 10485760, the byte count expected in the shortened log message below;
    // change them together.
    const std::string huge(10 * 1024 * 1024, 'n');
    // The last step's frame is 2^64 - 1, the largest 64-bit unsigned value, where adding one gives
    // 0. The long name at frame 100 matches nothing in the game, which makes the player log it.
    std::ofstream(script) << "90 click StartButton\n100 click " << huge
                          << "\n18446744073709551615 click Sound_boing\n";
    const auto data = dir.Path() / "data";
    const auto run = Player(dir,
                            {"-headless", "-script", script.string(), "-games", "1", "-remote-config",
                             ShortGames(dir), "-data", data.string()},
                            "timeout 120");
    // Prints at most 2000 characters of stderr, so that a failure does not flood the report if the
    // long name was logged whole.
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err.substr(0, 2000);
    EXPECT_NE(run.out.find("Played 1 game;"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("nothing named \"nnn"), std::string::npos);
    EXPECT_NE(run.err.find("... (10485760 bytes)"), std::string::npos);
    EXPECT_LT(run.err.size(), 100000u) << "the 10 MB name is not logged whole";
    // The log file gets the same limit as stderr, so shortening the name for just one of them is
    // not enough.
    EXPECT_LT(std::filesystem::file_size(data / "player.log"), 100000u);
}
#endif
