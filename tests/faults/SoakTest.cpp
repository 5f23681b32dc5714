// Many autoplayed games in one player process: peak memory must stop growing once the game has
// warmed up. ZIMBLE_SOAK_GAMES=200 runs the long version (about an hour of game time).

#include "PlayerProcess.h"
#include "support/Sanitizers.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

int GameCount() {
    const char* text = std::getenv("ZIMBLE_SOAK_GAMES");
    const int count = text ? std::atoi(text) : 0;
    return count > 10 ? count : 20;
}

} // namespace

TEST(Soak, PeakMemoryAfterManyGamesStaysNearItsValueAfterTen) {
    if (ZIMBLE_SANITIZED) {
        GTEST_SKIP() << "a sanitizer's quarantine makes peak memory say nothing about leaks";
    }
    Faults::TempDir dir;
    const int games = GameCount();
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    Faults::Player player(
        {"-headless", "-autoplay", "-games", std::to_string(games), "-data", (dir.Path() / "data").string()},
        {}, pipeEnds[1]);
    ::close(pipeEnds[1]);
    std::FILE* out = ::fdopen(pipeEnds[0], "r");
    ASSERT_NE(out, nullptr);

    // The driver prints (and flushes) "Screen: times up" as each game ends.
    int finished = 0;
    long afterTen = 0;
    long afterLast = 0;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        if (std::string(buffer).find("Screen: times up") == std::string::npos) {
            continue;
        }
        ++finished;
        if (finished == 10) {
            afterTen = Faults::PeakResidentKib(player.Pid()).value_or(0);
        }
        if (finished == games) {
            afterLast = Faults::PeakResidentKib(player.Pid()).value_or(0);
        }
    }
    std::fclose(out);
    const int status = player.Wait();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(finished, games);
    ASSERT_GT(afterTen, 0);
    ASSERT_GT(afterLast, 0);
    std::cout << "[ figures  ] peak RSS after game 10: " << afterTen << " KiB, after game " << games << ": "
              << afterLast << " KiB ("
              << (100.0 * static_cast<double>(afterLast - afterTen) / static_cast<double>(afterTen))
              << "%); whole process, shutdown included: " << player.PeakKib() << " KiB\n";
    EXPECT_LE(static_cast<double>(afterLast), static_cast<double>(afterTen) * 1.05);
}
