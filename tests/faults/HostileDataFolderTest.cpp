// The player started on a data folder that a hostile program (or an unlucky user) prepared: it
// must start, play a game and exit cleanly, and write nothing outside the folder.

#include "PlayerProcess.h"
#include "support/Sanitizers.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// A phone's main thread often has 1 MB; the sanitizers' larger frames need more.
constexpr rlim_t PlayerStackBytes = (ZIMBLE_SANITIZED ? 4 : 1) * 1024 * 1024;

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

    rlimit stack{};
    ::getrlimit(RLIMIT_STACK, &stack);
    const rlimit small{PlayerStackBytes, stack.rlim_max};
    ::setrlimit(RLIMIT_STACK, &small);
    Faults::Player player({"-headless", "-autoplay", "-games", "1", "-data", data.string()},
                          dir.Path() / "stdout.txt");
    ::setrlimit(RLIMIT_STACK, &stack);
    // Looked at without reaping it, so that the player object still owns its process.
    const bool ended = TestSupport::WaitFor([&] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(player.Pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == player.Pid();
    });
    ASSERT_TRUE(ended) << "the player hangs";
    const int status = player.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << Faults::ReadAll(dir.Path() / "stdout.txt");
    EXPECT_EQ(Faults::ReadAll(victim), "keep\n");
    EXPECT_TRUE(std::filesystem::exists(data / "push" / "deep.bad")) << "set aside, not read again";
    EXPECT_FALSE(std::filesystem::exists(data / "push" / "deep.json"));
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "prefs.json")) << "the first save replaces the FIFO";
}
