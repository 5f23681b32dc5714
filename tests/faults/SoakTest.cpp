// Many autoplayed games in one player process: peak memory must stop growing once the game has
// warmed up, so a process that plays many games peaks near one that plays ten.
// ZIMBLE_SOAK_GAMES=200 runs the long version (about an hour of game time).

#include "PlayerProcess.h"
#include "support/Sanitizers.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace {

int GameCount() {
    const char* text = std::getenv("ZIMBLE_SOAK_GAMES");
    const int count = text ? std::atoi(text) : 0;
    return count > 10 ? count : 20;
}

// Peak resident memory of a whole player process that plays `games` games, and how many it played
// (the driver prints "Screen: times up" as each game ends). Measured by the kernel when the process
// is reaped, so it does not race the process's exit the way reading /proc while it runs does.
struct SoakRun {
    long PeakKib = 0;
    int Finished = 0;
};

SoakRun Play(const Faults::TempDir& dir, int games) {
    int pipeEnds[2];
    EXPECT_EQ(::pipe(pipeEnds), 0);
    Faults::Player player({"-headless", "-autoplay", "-games", std::to_string(games), "-data",
                           (dir.Path() / ("data-" + std::to_string(games))).string()},
                          {}, pipeEnds[1]);
    ::close(pipeEnds[1]);
    SoakRun run;
    std::FILE* out = ::fdopen(pipeEnds[0], "r");
    EXPECT_NE(out, nullptr);
    char buffer[4096];
    while (out != nullptr && std::fgets(buffer, sizeof buffer, out) != nullptr) {
        if (std::string(buffer).find("Screen: times up") != std::string::npos) {
            ++run.Finished;
        }
    }
    if (out != nullptr) {
        std::fclose(out);
    }
    const int status = player.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << games << " games";
    run.PeakKib = player.PeakKib();
    return run;
}

} // namespace

TEST(Soak, PeakMemoryAfterManyGamesStaysNearItsValueAfterTen) {
    if (ZIMBLE_SANITIZED) {
        GTEST_SKIP() << "a sanitizer's quarantine makes peak memory say nothing about leaks";
    }
    Faults::TempDir dir;
    const int games = GameCount();
    const SoakRun ten = Play(dir, 10);
    const SoakRun many = Play(dir, games);
    ASSERT_EQ(ten.Finished, 10);
    ASSERT_EQ(many.Finished, games);
    ASSERT_GT(ten.PeakKib, 0);
    ASSERT_GT(many.PeakKib, 0);
    std::cout << "[ figures  ] peak RSS of a process playing 10 games: " << ten.PeakKib << " KiB, " << games
              << " games: " << many.PeakKib << " KiB ("
              << (100.0 * static_cast<double>(many.PeakKib - ten.PeakKib) / static_cast<double>(ten.PeakKib))
              << "%)\n";
    EXPECT_LE(static_cast<double>(many.PeakKib), static_cast<double>(ten.PeakKib) * 1.05);
}
