// The player started on a data folder that a hostile program (or an unlucky user) prepared: it
// must start, play a game and exit cleanly, and write nothing outside the folder.

#include "PlayerProcess.h"
#include "support/Sanitizers.h"
#include "support/WaitFor.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A phone's main thread often has 1 MB; the sanitizers' larger frames need more.
constexpr rlim_t PlayerStackBytes = (ZIMBLE_SANITIZED ? 4 : 1) * 1024 * 1024;

struct PlayerRun {
    bool ended = false; // within the wait bound
    int status = 0;
    std::string out;
    std::string err;
};

// One headless game on the folder, with a resource limit set for the player only.
PlayerRun PlayOneGame(const Faults::TempDir& dir, const std::filesystem::path& data,
                      int resource = RLIMIT_STACK, rlim_t limit = PlayerStackBytes, int games = 1) {
    rlimit before{};
    ::getrlimit(resource, &before);
    const rlimit during{limit, before.rlim_max};
    ::setrlimit(resource, &during);
    const auto out = dir.Path() / "stdout.txt";
    const auto err = dir.Path() / "stderr.txt";
    Faults::Player player({"-headless", "-autoplay", "-games", std::to_string(games), "-data", data.string()},
                          out, -1, err);
    ::setrlimit(resource, &before);
    PlayerRun run;
    // Looked at without reaping it, so that the player object still owns its process.
    run.ended = TestSupport::WaitFor([&] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(player.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == player.Pid();
    });
    run.status = run.ended ? player.Wait() : player.Kill();
    run.out = Faults::ReadAll(out);
    run.err = Faults::ReadAll(err);
    return run;
}

bool EndedCleanly(const PlayerRun& run) {
    return run.ended && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

// Every line of the file ends in a newline and is a JSON object.
std::string FirstBadLine(const std::filesystem::path& file) {
    const std::string text = Faults::ReadAll(file);
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            return "torn: " + text.substr(start);
        }
        const auto line = text.substr(start, end - start);
        const auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            return line;
        }
        start = end + 1;
    }
    return {};
}

} // namespace

TEST(HostileDataFolder, ThePlayerPlaysAndWritesNothingOutsideTheFolder) {
    Faults::TempDir dir;
    const auto data = dir.Path() / "data";
    std::filesystem::create_directories(data / "analytics");
    std::filesystem::create_directories(data / "push");
    // A push message nested 32,000 levels deep: printing it overflowed the stack on every start.
    std::ofstream(data / "push" / "deep.json")
        << R"({"data":{"x":)" << std::string(32000, '[') << std::string(32000, ']') << "}}";
    // FIFOs where files belong blocked the start, or the game once their buffer was full.
    ASSERT_EQ(::mkfifo((data / "prefs.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((data / "analytics" / "app.jsonl").c_str(), 0600), 0);
    // Links to files elsewhere were appended to.
    const auto victim = dir.Path() / "elsewhere.txt";
    std::ofstream(victim) << "keep\n";
    std::filesystem::create_symlink(victim, data / "analytics" / "product.jsonl");
    std::filesystem::create_symlink(victim, data / "player.log");

    const PlayerRun run = PlayOneGame(dir, data);
    ASSERT_TRUE(run.ended) << "the player hangs";
    EXPECT_TRUE(EndedCleanly(run)) << "status " << run.status << "\n" << run.out;
    EXPECT_EQ(Faults::ReadAll(victim), "keep\n");
    EXPECT_TRUE(std::filesystem::exists(data / "push" / "deep.bad")) << "set aside, not read again";
    EXPECT_FALSE(std::filesystem::exists(data / "push" / "deep.json"));
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "prefs.json")) << "the first save replaces the FIFO";
}

// What each folder had planted once hung the player for good (a FIFO where the push token's
// temporary file goes, or where the summary read the analytics file back; a link to /dev/zero read
// without end), or sent its writes outside: through linked analytics and push folders, temporary
// names guessed from the next pids, a second hard link where the mending file went. A prefs file
// with one bad value lost every key and was overwritten with no copy.
TEST(HostileDataFolder, PlantedFilesNeitherHangThePlayerNorSendItsWritesOutside) {
    Faults::TempDir dir;
    const auto victim = dir.Path() / "victim.txt";
    const auto outside = dir.Path() / "outside";
    const std::string badPrefs = R"({"sc": 4, "bad": 1e39})";
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& data)> plant;
    };
    const Case cases[] = {
        {"FIFOs",
         [](const std::filesystem::path& data) {
             std::filesystem::create_directories(data / "push");
             std::filesystem::create_directories(data / "analytics");
             ::mkfifo((data / "push" / "registration-token.tmp").c_str(), 0600);
             ::mkfifo((data / "push" / "registration-token").c_str(), 0600);
             ::mkfifo((data / "analytics" / "product.jsonl").c_str(), 0600);
         }},
        {"a link to /dev/zero",
         [](const std::filesystem::path& data) {
             std::filesystem::create_directories(data / "analytics");
             std::filesystem::create_symlink("/dev/zero", data / "analytics" / "product.jsonl");
         }},
        {"linked folders and guessed names",
         [&](const std::filesystem::path& data) {
             std::filesystem::create_directories(data);
             std::filesystem::create_directory_symlink(outside, data / "analytics");
             std::filesystem::create_directory_symlink(outside, data / "push");
             for (pid_t pid = ::getpid() + 1; pid < ::getpid() + 64; ++pid) {
                 for (const char* suffix : {"-0", "-1", ""}) {
                     std::filesystem::create_symlink(
                         victim, data / ("prefs.json.tmp-" + std::to_string(pid) + suffix));
                 }
             }
             std::filesystem::create_symlink(victim, data / "push.tmp");
         }},
        {"a second name to mend through, and a bad pref",
         [&](const std::filesystem::path& data) {
             std::filesystem::create_directories(data / "analytics");
             std::ofstream(data / "analytics" / "product.jsonl") << "{\"torn{\"event\": \"glued\"}\n";
             std::filesystem::create_hard_link(victim, data / "analytics" / "product.jsonl.mending");
             std::ofstream(data / "prefs.json") << badPrefs;
         }},
    };
    for (const auto& [name, plant] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::create_directories(outside);
        std::ofstream(victim) << "keep\n";
        const auto data = dir.Path() / "data";
        plant(data);
        const PlayerRun run = PlayOneGame(dir, data);
        ASSERT_TRUE(run.ended) << "the player hangs";
        EXPECT_TRUE(EndedCleanly(run)) << "status " << run.status << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find("Soundboard_EndOfGame: "), std::string::npos) << "the summary is printed";
        EXPECT_EQ(Faults::ReadAll(victim), "keep\n");
        EXPECT_TRUE(std::filesystem::is_empty(outside));
        if (std::filesystem::exists(data / "prefs.json.bad")) {
            EXPECT_EQ(Faults::ReadAll(data / "prefs.json.bad"), badPrefs) << "set aside as it was";
            const auto prefs = nlohmann::json::parse(Faults::ReadAll(data / "prefs.json"), nullptr, false);
            ASSERT_TRUE(prefs.is_object());
            EXPECT_EQ(prefs.value("sc", 0), 5) << "the good key is kept and counts this session";
        }
        std::filesystem::remove_all(data);
        std::filesystem::remove_all(outside);
    }
}

// Two players on one folder lost half of the events (a mend renamed the file under the other's
// appends) and each other's prefs: a second player names the holder and exits 2, touching nothing.
TEST(HostileDataFolder, ASecondPlayerOnTheFolderSaysWhoHoldsItAndExits) {
    Faults::TempDir dir;
    const auto data = dir.Path() / "data";
    std::filesystem::create_directories(data);
    // This test holds the folder as the first player would.
    const int held = ::open((data / "player.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::string pid = std::to_string(::getpid());
    ASSERT_EQ(::write(held, pid.data(), pid.size()), static_cast<ssize_t>(pid.size()));
    const PlayerRun second = PlayOneGame(dir, data);
    ::close(held);
    ASSERT_TRUE(second.ended) << "the second player waits for the folder";
    EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 2) << second.status;
    EXPECT_NE(second.err.find("is in use by another player (process " + pid + ")"), std::string::npos)
        << second.err;
    for (const char* written : {"prefs.json", "player.log", "analytics", "push"}) {
        EXPECT_FALSE(std::filesystem::exists(data / written)) << written;
    }
    const PlayerRun after = PlayOneGame(dir, data);
    EXPECT_TRUE(EndedCleanly(after)) << "the folder is free once its holder ended\n" << after.err;
}

// Under a file-size limit the kernel killed the player with SIGXFSZ in the middle of a line.
TEST(HostileDataFolder, UnderAFileSizeLimitThePlayerEndsCleanlyWithWholeLines) {
    Faults::TempDir dir;
    const auto data = dir.Path() / "data";
    const PlayerRun run = PlayOneGame(dir, data, RLIMIT_FSIZE, 20000, 30);
    ASSERT_TRUE(run.ended) << "the player hangs";
    EXPECT_TRUE(EndedCleanly(run)) << "status " << run.status << "\n" << run.out;
    for (const char* name : {"product.jsonl", "app.jsonl"}) {
        const auto file = data / "analytics" / name;
        EXPECT_LE(std::filesystem::file_size(file), 20000u) << name;
        EXPECT_EQ(FirstBadLine(file), "") << name;
    }
    const std::string log = Faults::ReadAll(data / "player.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\n') << "no torn line in the log";
}
