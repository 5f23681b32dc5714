// What durable storage costs against its baselines from the same run:
// - a stored-preference write (atomic and durable: temp file, fsync, rename, folder fsync)
//   against the same steps by hand for the same bytes, its floor;
// - an analytics event appended as a JSON line against one write(2) of the same finished line
//   on an O_APPEND descriptor, which is what keeps a line whole through a SIGKILL;
// - formatting one event line (no I/O) against snprintf and string appends building the same line;
// - opening an analytics file of 10,000 events, which reads it through once for torn lines, against
//   reading the same file through once.

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/AnalyticsOptions.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/ProductAnalytics.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using Platform::Runtime::FilePrefsStore;
using TestSupport::TempDir;
namespace Sdk = Platform::Sdk;

namespace {

// One iteration is one Set on a store that already holds the other keys. The number changes each
// time, so no write repeats the previous content.
void BM_PrefsWrite(benchmark::State& state) {
    TempDir dir("zimble-bench");
    FilePrefsStore store(dir.Path() / "prefs.json");
    // About what the game keeps: a session count, rate-us state, a few settings.
    store.Set("sc", 1);
    store.Set("rate_us_state", 0);
    store.Set("music_volume", 0.8f);
    store.Set("device", std::string("0123456789abcdef0123456789abcdef"));
    int i = 0;
    for (auto _ : state) {
        store.Set("sc", ++i);
    }
}
BENCHMARK(BM_PrefsWrite);

// The floor of a durable replacement: the same bytes written to a new file, flushed, renamed over
// the old one and the folder flushed, by hand with no checks.
void BM_PrefsWrite_Baseline(benchmark::State& state) {
    TempDir dir("zimble-bench");
    const auto reference = dir.Path() / "reference.json";
    {
        FilePrefsStore store(reference);
        store.Set("sc", 100000);
        store.Set("rate_us_state", 0);
        store.Set("music_volume", 0.8f);
        store.Set("device", std::string("0123456789abcdef0123456789abcdef"));
    }
    std::stringstream text;
    text << std::ifstream(reference).rdbuf();
    const std::string bytes = text.str();
    const auto path = dir.Path() / "plain.json";
    const auto temporary = dir.Path() / "plain.json.tmp";
    const int folder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto _ : state) {
        const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (::write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(file) != 0 || ::close(file) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0 ||
            ::fsync(folder) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    ::close(folder);
}
BENCHMARK(BM_PrefsWrite_Baseline);

constexpr std::string_view EventName = "Soundboard_PlaySound";
constexpr std::string_view UserId = "0123456789abcdef0123456789abcdef";
constexpr double GameClock = 12.5;

// Names, values and order must agree with the literal text in PlainLine; BM_AnalyticsLine_Baseline
// compares the two lines before it measures.
Sdk::Properties EventProperties() {
    Sdk::Properties properties;
    properties.Set("sound_id", std::string("boing"));
    properties.Set("volume", 0.8f);
    properties.Set("pitch", 1.25f);
    properties.Set("count", 3);
    return properties;
}

Sdk::AnalyticsOptions Options(const std::filesystem::path& dir) {
    Sdk::AnalyticsOptions options;
    options.Directory = dir;
    options.GameClock = [] { return GameClock; };
    return options;
}

// The measured cases and the baselines share this key and user, so their lines carry the same
// closing fields.
void Prepare(Sdk::ProductAnalytics& analytics) {
    analytics.Initialize("bench-key");
    analytics.SetUserId(std::string(UserId));
}

void BM_AnalyticsAppend(benchmark::State& state) {
    TempDir dir("zimble-bench");
    Sdk::ProductAnalytics analytics(Options(dir.Path()));
    Prepare(analytics);
    // Built once, so the loop times LogEvent and not the filling of the properties.
    const auto properties = EventProperties();
    for (auto _ : state) {
        analytics.LogEvent(EventName, properties);
    }
}
BENCHMARK(BM_AnalyticsAppend);

void BM_AnalyticsAppend_Baseline(benchmark::State& state) {
    TempDir dir("zimble-bench");
    std::string line;
    {
        // The line is taken from a real analytics file, read while the object is still alive, so
        // this relies on LogEvent having written it by the time it returns.
        Sdk::ProductAnalytics analytics(Options(dir.Path()));
        Prepare(analytics);
        analytics.LogEvent(EventName, EventProperties());
        std::ifstream in(analytics.FilePath());
        std::getline(in, line);
        // getline drops the newline, which has to be back for the write to match a finished line.
        line += '\n';
    }
    const int descriptor =
        ::open((dir.Path() / "plain.jsonl").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    for (auto _ : state) {
        // The cast keeps the comparison signed, so a result of -1 counts as a failure just as a
        // short write does. Leaving the loop with break still reaches the close.
        if (::write(descriptor, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            state.SkipWithError("write failed");
            break;
        }
    }
    ::close(descriptor);
}
BENCHMARK(BM_AnalyticsAppend_Baseline);

// The product line of the bench event, built by hand: its texts need no escaping.
std::string PlainLine(std::chrono::system_clock::time_point now, double clock, std::string_view fingerprint) {
    const auto sinceEpoch = now.time_since_epoch();
    // Rounding down keeps the remainder within 0 to 999 ms: 1798572605123 ms splits into
    // 1798572605 s and 123 ms.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    // Filled in UTC, as the Z in the text says. Years count from 1900 and months from 0, hence the
    // additions below.
    std::tm parts{};
    ::gmtime_r(&whole, &parts);
    char head[160];
    // snprintf returns the full length even when it cuts the text, and that length is used to copy
    // from head, so the buffer must hold all of it. With a clock of 12.5 the text takes 62
    // characters.
    const int length = std::snprintf(
        head, sizeof head, "{\"time\": \"%04d-%02d-%02dT%02d:%02d:%02d.%03dZ\", \"clock\": %g, \"event\": \"",
        parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
        static_cast<int>(millis), clock);
    std::string line(head, static_cast<std::size_t>(length));
    line += EventName;
    // These are the values from EventProperties as finished text, so a change there must be
    // repeated here.
    line += "\", \"properties\": {\"sound_id\": \"boing\", \"volume\": 0.8, \"pitch\": 1.25, \"count\": 3}";
    line += ", \"user\": \"";
    line += UserId;
    line += "\", \"key\": \"";
    line += fingerprint;
    // No newline is added; WriteEvents appends its own.
    line += "\"}";
    return line;
}

// Calls EventLine directly instead of LogEvent, so only the building of the text is timed.
void BM_AnalyticsLine(benchmark::State& state) {
    Sdk::ProductAnalytics analytics(Options({}));
    Prepare(analytics);
    const auto properties = EventProperties();
    for (auto _ : state) {
        benchmark::DoNotOptimize(analytics.EventLine(EventName, properties));
    }
}
BENCHMARK(BM_AnalyticsLine);

void BM_AnalyticsLine_Baseline(benchmark::State& state) {
    // Same bytes as ours, or the comparison means nothing.
    const auto fixed = std::chrono::system_clock::time_point(std::chrono::milliseconds(1798572605123LL));
    auto options = Options({});
    // A fixed time makes both lines carry the same timestamp; with a running clock the comparison
    // below could fail by a millisecond.
    options.WallClock = [fixed] { return fixed; };
    Sdk::ProductAnalytics analytics(options);
    Prepare(analytics);
    // Fetched once before the loop, so the hand-built side does not pay for computing it.
    const std::string fingerprint = analytics.KeyFingerprint();
    if (analytics.EventLine(EventName, EventProperties()) != PlainLine(fixed, GameClock, fingerprint)) {
        state.SkipWithError("the hand-built line differs from the analytics line");
        return;
    }
    for (auto _ : state) {
        // The timed loop reads the real clock, so that cost is part of the baseline; the fixed
        // time serves only the check.
        benchmark::DoNotOptimize(PlainLine(std::chrono::system_clock::now(), GameClock, fingerprint));
    }
}
BENCHMARK(BM_AnalyticsLine_Baseline);

constexpr int ReopenedEvents = 10000;

// The stream is closed on return, so the events are flushed before a caller opens the file.
std::filesystem::path WriteEvents(const std::filesystem::path& dir) {
    const auto file = dir / "events.jsonl";
    std::ofstream out(file, std::ios::binary);
    const auto now = std::chrono::system_clock::now();
    for (int i = 0; i < ReopenedEvents; ++i) {
        // The clock runs from 12.5 to 10011.5, which still fits the six significant digits %g
        // prints.
        out << PlainLine(now, GameClock + i, "0123456789abcdef") << '\n';
    }
    return file;
}

void BM_AnalyticsReopen(benchmark::State& state) {
    TempDir dir("zimble-bench");
    const auto file = WriteEvents(dir.Path());
    for (auto _ : state) {
        // Constructed and destroyed in each iteration, so opening and closing are timed with the
        // read. Every line in the file is complete, so each pass meets the same content.
        Sdk::JsonLinesFile lines(file);
        benchmark::DoNotOptimize(lines.RepairedBytes());
    }
}
BENCHMARK(BM_AnalyticsReopen);

void BM_AnalyticsReopen_Baseline(benchmark::State& state) {
    TempDir dir("zimble-bench");
    const auto file = WriteEvents(dir.Path());
    // Allocated once outside the loop and reused for each read.
    std::string chunk(64 * 1024, '\0');
    for (auto _ : state) {
        const int descriptor = ::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
        std::size_t lines = 0;
        // Ends at 0 for end of file, and also at -1 for an error. Lines split across two chunks
        // still count once, since only newlines are counted.
        for (ssize_t got; (got = ::read(descriptor, chunk.data(), chunk.size())) > 0;) {
            for (const char* at = chunk.data();
                 (at = static_cast<const char*>(std::memchr(at, '\n', chunk.data() + got - at))) != nullptr;
                 ++at) {
                // The loop then steps past the newline; if that was the last byte, the next search
                // covers 0 bytes and finds nothing.
                ++lines;
            }
        }
        ::close(descriptor);
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_AnalyticsReopen_Baseline);

} // namespace

int main(int argc, char** argv) {
    // Done before any benchmark runs, so no log sink adds its cost to the timings.
    Platform::Runtime::Log::SetSinks({});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
