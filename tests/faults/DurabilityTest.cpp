// The player killed with SIGKILL at random moments while it writes prefs and analytics: what it
// leaves must always be readable, and the next start mends a torn analytics line.
// ZIMBLE_FAULT_KILLS=200 runs the long version.

#include "PlayerProcess.h"

#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

namespace {

int KillCount() {
    const char* text = std::getenv("ZIMBLE_FAULT_KILLS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 40;
}

struct Lines {
    int whole = 0;
    bool tornTail = false;
    std::string firstBad; // a line that is not JSON but is not the last one either
};

// Every newline-terminated line must be a JSON object; only an unterminated tail may be torn.
Lines ReadJsonLines(const std::filesystem::path& file) {
    const std::string text = Faults::ReadAll(file);
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.tornTail = true;
            break;
        }
        const auto parsed = nlohmann::json::parse(text.substr(start, end - start), nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            if (lines.firstBad.empty()) {
                lines.firstBad = text.substr(start, end - start);
            }
        } else {
            ++lines.whole;
        }
        start = end + 1;
    }
    return lines;
}

} // namespace

TEST(Durability, KilledAtRandomMomentsThePlayerLeavesReadablePrefsAndAnalytics) {
    Faults::TempDir dir;
    const auto data = dir.Path() / "data";
    const auto prefs = data / "prefs.json";
    const int kills = KillCount();
    std::mt19937 random(20261222u);
    // Most kills land in start-up and the first game, where the writes are densest.
    std::uniform_int_distribution<int> delayMs(5, 400);
    long lastSessions = -1;
    int tornSeen = 0;
    int prefsSeen = 0;

    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        {
            Faults::Player player(
                {"-headless", "-autoplay", "-seed", std::to_string(kill + 1), "-data", data.string()},
                dir.Path() / "stdout.txt");
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
            player.Kill();
        }

        if (std::filesystem::exists(prefs)) {
            ++prefsSeen;
            const auto parsed = nlohmann::json::parse(Faults::ReadAll(prefs), nullptr, false);
            ASSERT_FALSE(parsed.is_discarded()) << Faults::ReadAll(prefs);
            ASSERT_TRUE(parsed.is_object());
            if (parsed.contains("sc")) {
                const long sessions = parsed["sc"].get<long>();
                EXPECT_GE(sessions, lastSessions) << "the session count went down";
                lastSessions = sessions;
            }
        }
        const auto analytics = data / "analytics";
        if (std::filesystem::is_directory(analytics)) {
            for (const auto& entry : std::filesystem::directory_iterator(analytics)) {
                if (entry.path().extension() != ".jsonl") {
                    continue;
                }
                const auto lines = ReadJsonLines(entry.path());
                // A torn tail left by an earlier kill and not mended would show here as a bad line.
                ASSERT_TRUE(lines.firstBad.empty()) << entry.path() << ": " << lines.firstBad;
                tornSeen += lines.tornTail;
            }
        }
    }

    // One last run that ends on its own: every file whole, torn tails mended. A kill rarely lands
    // inside the one write of a line, so a torn tail is also made by hand.
    {
        std::ofstream(data / "analytics" / "product.jsonl", std::ios::app | std::ios::binary)
            << "{\"time\": \"2026-12-22T20:00:00.000Z\", \"event\": \"Torn";
    }
    {
        Faults::Player player({"-headless", "-autoplay", "-games", "1", "-data", data.string()},
                              dir.Path() / "stdout.txt");
        const int status = player.Wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << Faults::ReadAll(dir.Path() / "stdout.txt");
    }
    for (const char* name : {"product.jsonl", "app.jsonl"}) {
        const auto lines = ReadJsonLines(data / "analytics" / name);
        EXPECT_TRUE(lines.firstBad.empty()) << name << ": " << lines.firstBad;
        EXPECT_FALSE(lines.tornTail) << name;
        EXPECT_GT(lines.whole, 0) << name;
    }
    ASSERT_TRUE(std::filesystem::exists(prefs)) << "a finished run stores its prefs";
    const auto parsed = nlohmann::json::parse(Faults::ReadAll(prefs), nullptr, false);
    ASSERT_FALSE(parsed.is_discarded());
    ASSERT_TRUE(parsed.contains("sc")) << "every finished run counts its session";
    EXPECT_GE(parsed["sc"].get<long>(), lastSessions);
    std::cout << "[ figures  ] " << kills << " kills, torn analytics tails seen " << tornSeen
              << ", prefs present after " << prefsSeen << ", last session count " << lastSessions << "\n";
}
