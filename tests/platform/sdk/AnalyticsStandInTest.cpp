/*
 * Tests two analytics recorders, ProductAnalytics and AppAnalytics, and JsonLinesFile, which
 * appends JSON lines to a file. The recorder tests log events into a temporary folder, often with
 * a fixed clock, and read product.jsonl or app.jsonl back, as parsed lines or as raw text where
 * spacing and number format matter. The file tests prepare damaged content, links, FIFOs or a size
 * limit, then check both what the object reports and what is left on disk. The size limit and the
 * killed writer are confined to a child process.
 */
#include "AnalyticsTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/AppAnalytics.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/ProductAnalytics.h"
#include "support/InChild.h"
#include "support/WaitFor.h"

#include <csignal>
#include <gtest/gtest.h>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace Platform::Sdk;
using Platform::Runtime::LogLevel;
using Platform::Runtime::ScopedLogCapture;

// The clock value is copied into the lambda, so it stays valid after this function returns, and a
// constant clock lets tests compare the "clock" field exactly. Nothing here creates the folder;
// that is left to the recorders.
AnalyticsOptions OptionsIn(const std::filesystem::path& dir, double clock = 12.5) {
    AnalyticsOptions options;
    options.Directory = dir / "analytics";
    options.GameClock = [clock] { return clock; };
    return options;
}

TEST(ProductAnalytics, WritesOneJsonLinePerEventWithoutTheKey) {
    AnalyticsTempDir dir;
    ScopedLogCapture log;
    const std::string apiKey = "0123456789abcdef0123456789abcdef";
    {
        ProductAnalytics analytics(OptionsIn(dir.Path()));
        analytics.SetLogging(true);
        analytics.Initialize(apiKey);
        analytics.SetUserId("device-1");
        Properties properties{{"count", std::int32_t{3}}, {"volume", 0.1f}, {"name", std::string("drum")}};
        analytics.LogEvent("Soundboard_EndOfGame", properties);
        analytics.LogEvent("resume", {});
    }
    const auto file = dir.Path() / "analytics" / "product.jsonl";
    const std::string text = ReadAll(file);
    EXPECT_EQ(text.find(apiKey), std::string::npos);
    EXPECT_FALSE(log->ContainsAny(apiKey));
    // The raw text is searched because parsing would hide how numbers are printed: the float 0.1f
    // has to appear as 0.1, not as 0.10000000149011612, which is what it becomes when widened to
    // double.
    EXPECT_NE(text.find(R"("properties": {"count": 3, "volume": 0.1, "name": "drum"})"), std::string::npos)
        << text;

    const auto lines = ReadJsonLines(file);
    ASSERT_EQ(lines.size(), 2u);
    const auto& first = lines[0];
    // The order of the keys is part of the format, so their names are collected in file order and
    // compared as a list. There is no "user_properties" entry because this recorder was given
    // none.
    const std::vector<std::string> expectedOrder{"time", "clock", "event", "properties", "user", "key"};
    std::vector<std::string> order;
    for (const auto& item : first.items()) {
        order.push_back(item.key());
    }
    EXPECT_EQ(order, expectedOrder);
    EXPECT_TRUE(std::regex_match(first["time"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
    EXPECT_EQ(first["clock"], 12.5);
    EXPECT_EQ(first["event"], "Soundboard_EndOfGame");
    EXPECT_EQ(first["user"], "device-1");
    EXPECT_TRUE(std::regex_match(first["key"].get<std::string>(), std::regex("sha256:[0-9a-f]{8}")));
    EXPECT_EQ(lines[1]["event"], "resume");
    EXPECT_TRUE(lines[1]["properties"].is_object() && lines[1]["properties"].empty());
}

// The parts that stay the same between events are kept ready; a change must still reach the next line.
TEST(AnalyticsStandIns, LinesFollowStateSetBetweenEvents) {
    AnalyticsTempDir dir;
    auto options = OptionsIn(dir.Path());
    // The wall clock is fixed as well, so whole lines can be compared as text. 1798572605123 ms
    // after the Unix epoch is 2026-12-29 19:30:05 UTC plus 123 ms, the time written in head below.
    options.WallClock = [] {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(1798572605123LL));
    };
    const std::string head = R"({"time": "2026-12-29T19:30:05.123Z", "clock": 12.5, "event": )";
    std::string lastProductLine;
    std::string fingerprint;
    {
        ProductAnalytics product(options);
        product.Initialize("key");
        fingerprint = product.KeyFingerprint();
        product.LogEvent("first", {{"n", std::int32_t{1}}});
        // The quote has to come out escaped, or the line would not be valid JSON. Being set after
        // the first event, the ID may appear only from the second line on.
        product.SetUserId("u\"2");
        product.SetUserProperty("tier", "gold");
        product.LogEvent("second", {});
        // EventLine returns the text without writing it and without a newline: the comparison
        // below still finds just two lines in product.jsonl.
        lastProductLine = product.EventLine("second", {});

        AppAnalytics app(options);
        app.SetUserProperty("tier", "gold");
        // The property id is given twice and the later value wins, so the line holds "id": "b"
        // once.
        app.LogEvent("tap", {{"id", "a"}, {"id", "b"}});
    }
    const std::string second = head + R"("second", "properties": {}, "user": "u\"2", "key": ")" +
                               fingerprint + R"(", "user_properties": {"tier": "gold"}})";
    // The first line keeps the state of its own moment, an empty user and no "user_properties".
    // Comparing the whole file also catches a stray line or a missing final newline.
    EXPECT_EQ(ReadAll(dir.Path() / "analytics" / "product.jsonl"),
              head + R"("first", "properties": {"n": 1}, "user": "", "key": ")" + fingerprint + "\"}\n" +
                  second + "\n");
    EXPECT_EQ(lastProductLine, second);
    EXPECT_EQ(ReadAll(dir.Path() / "analytics" / "app.jsonl"),
              head + R"("tap", "properties": {"id": "b"}, "screen": "", "screen_class": "", )" +
                  R"("user_properties": {"tier": "gold"}})" + "\n");
}

// Events logged before Initialize are lost, not queued: after two early events and a late one the
// file holds one line, and the two losses together give one warning.
TEST(ProductAnalytics, DropsEventsBeforeInitialisationAndWithoutDirectory) {
    AnalyticsTempDir dir;
    ScopedLogCapture log;
    ProductAnalytics analytics(OptionsIn(dir.Path()));
    analytics.LogEvent("early", {});
    analytics.LogEvent("early", {});
    EXPECT_EQ(log->Count(LogLevel::Warning, "not initialised"), 1);
    analytics.Initialize("key");
    analytics.LogEvent("late", {});
    const auto lines = ReadJsonLines(analytics.FilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "late");

    ProductAnalytics nowhere;
    nowhere.Initialize("key");
    EXPECT_NO_THROW(nowhere.LogEvent("ignored", {}));
    EXPECT_TRUE(nowhere.FilePath().empty());
}

TEST(AppAnalytics, RecordsScreensParametersAndPredefinedEvents) {
    AnalyticsTempDir dir;
    {
        AppAnalytics analytics(OptionsIn(dir.Path(), 3.0));
        analytics.LogEvent(AppAnalytics::EventAppOpen);
        // Setting the screen writes a screen_view line of its own, which makes three lines in all,
        // and fills the screen field of the line logged after it. The app_open line came before
        // and keeps an empty screen.
        analytics.SetCurrentScreen("Base_Game", "com.tavrin.zimble");
        analytics.LogEvent(AppAnalytics::EventSelectContent,
                           {{std::string(AppAnalytics::ParameterContentType), "rateUs"},
                            {std::string(AppAnalytics::ParameterItemId), "Positive"}});
    }
    const auto lines = ReadJsonLines(dir.Path() / "analytics" / "app.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "app_open");
    EXPECT_EQ(lines[0]["screen"], "");
    EXPECT_EQ(lines[1]["event"], "screen_view");
    EXPECT_EQ(lines[1]["properties"],
              (nlohmann::ordered_json{{"screen_name", "Base_Game"}, {"screen_class", "com.tavrin.zimble"}}));
    EXPECT_EQ(lines[2]["event"], "select_content");
    EXPECT_EQ(lines[2]["properties"].dump(), R"({"content_type":"rateUs","item_id":"Positive"})");
    EXPECT_EQ(lines[2]["screen"], "Base_Game");
    EXPECT_EQ(lines[2]["clock"], 3.0);
}

TEST(AnalyticsStandIns, SharedInstancesCanBeReplacedByThePlayer) {
    AnalyticsTempDir dir;
    auto product = std::make_shared<ProductAnalytics>(OptionsIn(dir.Path()));
    ProductAnalytics::SetInstance(product);
    EXPECT_EQ(ProductAnalytics::GetInstance(), product);
    // Passing null does not leave callers without an instance: the next GetInstance returns
    // another one. The test still holds product, so its address cannot be reused and the
    // inequality below really means a different object.
    ProductAnalytics::SetInstance(nullptr);
    EXPECT_NE(ProductAnalytics::GetInstance(), nullptr);
    EXPECT_NE(ProductAnalytics::GetInstance(), product);

    auto app = std::make_shared<AppAnalytics>(OptionsIn(dir.Path()));
    AppAnalytics::SetInstance(app);
    EXPECT_EQ(AppAnalytics::GetInstance(), app);
    AppAnalytics::SetInstance(nullptr);
}

TEST(AnalyticsStandIns, TheDefaultClockIsTheEnginesScaledTime) {
    AnalyticsTempDir dir;
    // The other options are left empty, so the built-in clock is used. The recorder is made before
    // the engine exists, so the time has to be looked up when an event is logged, not bound at
    // construction.
    AppAnalytics analytics(AnalyticsOptions{dir.Path(), {}, {}, {}});
    analytics.LogEvent("before");
    {
        Platform::Runtime::Engine engine;
        // With scale 2 the steps below count as (0.25 + 0.5) * 2 = 1.5 seconds. Before the engine
        // exists the clock reads 0.
        engine.Clock().SetTimeScale(2.0f);
        engine.Step(0.25);
        engine.Step(0.5);
        analytics.LogEvent("during");
    }
    const auto lines = ReadJsonLines(analytics.FilePath());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["clock"], 0.0);
    EXPECT_EQ(lines[1]["clock"], 1.5);
}

TEST(JsonLinesFile, OpeningMendsATornLastLine) {
    AnalyticsTempDir dir;
    const auto file = dir.Path() / "deep" / "folder" / "events.jsonl";
    // Each pair is the content before and after opening. What follows the last newline is cut, so
    // a torn line alone leaves an empty file. In the last pair the newline lies 9000 bytes before
    // the end, and the line of spaces in front of it is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"a\": 1}\n{\"b\": 2}\n{\"c\": 3", "{\"a\": 1}\n{\"b\": 2}\n"},
        {"{\"torn", ""},
        {"{\"a\": 1}\n", "{\"a\": 1}\n"},
        {"", ""},
        {std::string(10000, ' ') + "\n" + std::string(9000, 'x'), std::string(10000, ' ') + "\n"},
    };
    for (const auto& [before, after] : cases) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << before;
        {
            JsonLinesFile lines(file);
            ASSERT_TRUE(lines.IsOpen());
            EXPECT_EQ(lines.RepairedBytes(), before.size() - after.size());
            lines.Append("{\"next\": true}");
        }
        EXPECT_EQ(ReadAll(file), after + "{\"next\": true}\n");
    }
}

// A line cut short (a full disk, a kill) in the middle of the file, with later events glued onto its
// fragment, used to keep the file invalid for good.
TEST(JsonLinesFile, OpeningMendsATornLineAnywhere) {
    AnalyticsTempDir dir;
    const auto file = dir.Path() / "events.jsonl";
    // Valid JSON with balanced brackets, but more than 100 levels deep; the table expects such a
    // line to be removed as well.
    const std::string deep = "{\"x\": " + std::string(100, '[') + std::string(100, ']') + "}";
    // A torn line is replaced by the whole object at its end, if there is one, and otherwise
    // dropped with its newline. In the third pair the text from "one" or from "two" onwards does
    // not parse, while the text from the brace before "e" does, so that event is kept. Blank lines
    // are not damage and stay. The last pair has its whole object behind more than 200000 bytes of
    // fragment.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"a\": 1}\n{\"time\": \"t1\", \"user\": \"d90c{\"time\": \"t2\", \"user\": \"d90c\"}\n{\"c\": "
         "3}\n",
         "{\"a\": 1}\n{\"time\": \"t2\", \"user\": \"d90c\"}\n{\"c\": 3}\n"},
        {"{\"a\": 1}\n{\"torn\n{\"c\": 3}\n", "{\"a\": 1}\n{\"c\": 3}\n"},
        {"{\"one\": \"a{\"two\": \"b{\"e\": \"x\", \"properties\": {\"k\": \"v\"}}\n",
         "{\"e\": \"x\", \"properties\": {\"k\": \"v\"}}\n"},
        {"{\"a\": 1}\n{\"b\": [1, {\"c\n{\"d\": 4}\n{\"e\": 5", "{\"a\": 1}\n{\"d\": 4}\n"},
        {"{\"a\": 1}\n\n  \n{\"b\": 2}\n", "{\"a\": 1}\n\n  \n{\"b\": 2}\n"},
        {deep + "\n{\"a\": 1}\n", "{\"a\": 1}\n"},
        {"{\"big\": \"" + std::string(200000, 'x') + "{\"a\": 1}\n", "{\"a\": 1}\n"},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before.substr(0, 60));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << before;
        {
            JsonLinesFile lines(file);
            ASSERT_TRUE(lines.IsOpen());
            EXPECT_EQ(lines.RepairedBytes(), before.size() - after.size());
            lines.Append("{\"next\": true}");
        }
        EXPECT_EQ(ReadAll(file), after + "{\"next\": true}\n");
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".mending"));
    }
}

// A full disk, made with a file-size limit in a child process: the line that does not fit is cut
// off again, the failure is logged once, and appends go on once there is room.
TEST(JsonLinesFile, AFailedAppendLeavesTheFileAsItWasAndIsLoggedOnce) {
    AnalyticsTempDir dir;
    const auto file = dir.Path() / "full.jsonl";
    const std::string first = "{\"first\": 1}";
    const std::string big = "{\"big\": \"" + std::string(5000, 'b') + "\"}";
    // The size limit and the ignored signal apply to a whole process, so they are set in a child.
    // Its findings come back as one number with a bit for each kind of fault: 6 would mean 2 and 4
    // together.
    const int faults = TestSupport::RunInChild([&] {
        // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored,
        // the write fails with an error that Append can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        ScopedLogCapture log;
        JsonLinesFile lines(file);
        int found = lines.Append(first) ? 0 : 1;
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered; an ordinary process could not raise a lowered hard limit
        // again further down. The first line takes 13 bytes, so up to 4083 bytes of the big one
        // could reach the file before the limit stops it.
        const rlimit full{4096, limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &full);
        found |= lines.Append(big) ? 2 : 0;
        found |= lines.Append(big) ? 2 : 0;
        found |= log->Count(LogLevel::Warning, "Cannot append to") == 1 ? 0 : 4;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        found |= lines.Append("{\"after\": 1}") ? 0 : 8;
        return found;
    });
    EXPECT_EQ(faults, 0) << "1: first append, 2: appends past the limit, 4: one warning, 8: after";
    EXPECT_EQ(ReadAll(file), first + "\n{\"after\": 1}\n");
}

// Analytics files are opened only as regular files of the data folder: a symbolic link to a file
// elsewhere is not written through, and a FIFO (which blocks once its buffer is full) is left alone.
TEST(JsonLinesFile, ALinkOrAFifoInPlaceOfTheFileIsNotOpened) {
    AnalyticsTempDir dir;
    const auto victim = dir.Path() / "elsewhere.txt";
    std::ofstream(victim) << "keep\n";
    const auto link = dir.Path() / "link.jsonl";
    std::filesystem::create_symlink(victim, link);
    const auto fifo = dir.Path() / "fifo.jsonl";
    // A plain blocking open of a FIFO for writing waits for a reader, and there is none here, so
    // such an open would hang this test, not fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {link, "is a symbolic link"},
        {fifo, "is not a regular file"},
    };
    for (const auto& [file, why] : cases) {
        SCOPED_TRACE(file.filename().string());
        JsonLinesFile lines(file);
        EXPECT_FALSE(lines.IsOpen());
        EXPECT_NE(lines.Problem().find(why), std::string::npos) << lines.Problem();
        EXPECT_FALSE(lines.Append("{\"event\": \"x\"}"));
    }
    EXPECT_EQ(ReadAll(victim), "keep\n");
    // The link itself must survive too: replacing it with a regular file would also have left the
    // victim unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// A player whose files need a further step to be kept (the browser's IndexedDB) hears of each line
// that reached a file, from both stand-ins, and of nothing that was dropped.
TEST(AnalyticsStandIns, TheAppendedHookHearsOfEveryLineWritten) {
    AnalyticsTempDir dir;
    int appended = 0;
    auto options = OptionsIn(dir.Path());
    options.Appended = [&] { ++appended; };
    ProductAnalytics product(options);
    product.LogEvent("before initialisation", {});
    product.Initialize("key");
    product.LogEvent("one", {});
    AppAnalytics app(options);
    app.LogEvent(AppAnalytics::EventAppOpen);
    EXPECT_EQ(appended, 2);
    EXPECT_EQ(ReadJsonLines(dir.Path() / "analytics" / "product.jsonl").size() +
                  ReadJsonLines(dir.Path() / "analytics" / "app.jsonl").size(),
              2u);

    AnalyticsTempDir unusable;
    // A regular file under the folder's name keeps the folder from being created, so the event is
    // lost although the recorder is initialised, and the count stays at 2.
    std::ofstream(unusable.Path() / "analytics") << "a file where the folder should be";
    ScopedLogCapture log;
    auto dropped = OptionsIn(unusable.Path());
    dropped.Appended = [&] { ++appended; };
    ProductAnalytics lost(dropped);
    lost.Initialize("key");
    lost.LogEvent("lost", {});
    EXPECT_EQ(appended, 2);
}

TEST(JsonLinesFile, AnUnusableLocationDropsAppendsQuietly) {
    AnalyticsTempDir dir;
    std::ofstream(dir.Path() / "analytics") << "a file where the folder should be";
    ScopedLogCapture log;
    ProductAnalytics analytics(OptionsIn(dir.Path()));
    analytics.Initialize("key");
    EXPECT_NO_THROW(analytics.LogEvent("lost", {}));
    EXPECT_EQ(log->Count(LogLevel::Warning, "cannot write"), 1);
}

TEST(JsonLinesFile, ConcurrentWritersNeverInterleaveLines) {
    AnalyticsTempDir dir;
    AppAnalytics analytics(OptionsIn(dir.Path()));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&analytics, t] {
            for (int i = 0; i < 200; ++i) {
                analytics.LogEvent("tick", {{"thread", std::to_string(t)}, {"i", std::to_string(i)}});
            }
        });
    }
    // Joining first means that no write is under way when the file is read. A thread object
    // destroyed while still joinable would end the process.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(ReadJsonLines(analytics.FilePath()).size(), 800u);
}

// A writer killed at a random moment leaves whole lines plus at most one torn one, which reopening removes.
TEST(JsonLinesFile, SurvivesAKilledWriter) {
    AnalyticsTempDir dir;
    const auto file = dir.Path() / "killed.jsonl";
    const pid_t child = ::fork();
    // This has to come before the pid is used: after a failed fork it is -1, and kill with -1
    // signals every process the user may signal.
    ASSERT_GE(child, 0);
    if (child == 0) {
        JsonLinesFile lines(file);
        const std::string payload = "{\"payload\": \"" + std::string(3000, 'p') + "\"}";
        for (;;) {
            lines.Append(payload);
        }
    }
    // A line takes 3016 bytes with its newline, so 200000 bytes mean at least 66 whole lines.
    // While the file does not exist, file_size returns the largest possible value, which would
    // pass the comparison; the check of error rules that out.
    const bool written = TestSupport::WaitFor([&] {
        std::error_code error;
        return std::filesystem::file_size(file, error) >= 200000 && !error;
    });
    ::kill(child, SIGKILL);
    // Waiting here makes sure the child is gone before the file is reopened. The assertion on
    // written comes afterwards, so a failure there does not leave a writer running.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(written) << "the writer wrote too little";
    {
        JsonLinesFile reopened(file);
        reopened.Append("{\"after\": 1}");
    }
    const auto lines = ReadJsonLines(file);
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines.back()["after"], 1);
}

} // namespace

// Analytics or its folder as a link to somewhere else, or the file as a second name of a file
// elsewhere: the events were written there without a word.
TEST(JsonLinesFile, NothingIsWrittenThroughALinkedFolderOrASecondName) {
    AnalyticsTempDir dir;
    const auto outside = dir.Path() / "outside";
    std::filesystem::create_directories(outside);
    const auto victim = outside / "victim.jsonl";
    std::ofstream(victim) << "{\"keep\": 1}\n";
    std::filesystem::create_directories(dir.Path() / "b");
    std::filesystem::create_directory_symlink(outside, dir.Path() / "a");
    std::filesystem::create_hard_link(victim, dir.Path() / "b" / "events.jsonl");
    // A glued line makes opening mend the file through a temporary file, once planted as a hard link.
    std::filesystem::create_directories(dir.Path() / "c");
    std::ofstream(dir.Path() / "c" / "events.jsonl") << "{\"torn{\"a\": 1}\n";
    // Both names refer to the same file, so a mend that opened this existing name and wrote into
    // it would overwrite the victim.
    std::filesystem::create_hard_link(victim, dir.Path() / "c" / "events.jsonl.mending");
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {dir.Path() / "a" / "victim.jsonl", "is in a folder that is a symbolic link"},
        {dir.Path() / "b" / "events.jsonl", "has another hard link"},
        {dir.Path() / "c" / "events.jsonl", ""},
    };
    for (const auto& [file, why] : cases) {
        SCOPED_TRACE(file.string());
        JsonLinesFile lines(file);
        EXPECT_EQ(lines.IsOpen(), why.empty());
        // An empty reason marks the case that must open. Searching for an empty string always
        // succeeds, so for that case the comparison with why.empty() above does the work.
        EXPECT_NE(lines.Problem().find(why), std::string::npos) << lines.Problem();
        lines.Append("{\"event\": \"x\"}");
    }
    EXPECT_EQ(ReadAll(victim), "{\"keep\": 1}\n");
    EXPECT_EQ(ReadAll(dir.Path() / "c" / "events.jsonl"), "{\"a\": 1}\n{\"event\": \"x\"}\n");
}

// A file that only grew: past its cap the oldest whole lines go, down to three quarters of the cap.
TEST(JsonLinesFile, PastItsCapTheOldestWholeLinesAreDroppedAndCounted) {
    AnalyticsTempDir dir;
    const auto file = dir.Path() / "events.jsonl";
    // Pads each line to 100 characters, 101 with its newline, however many digits i has.
    const auto line = [](int i) {
        std::string text = "{\"i\": " + std::to_string(i) + ", \"pad\": \"";
        return text + std::string(100 - text.size() - 2, 'p') + "\"}";
    };
    ScopedLogCapture log;
    {
        JsonLinesFile lines(file, {}, 1000);
        for (int i = 0; i < 9; ++i) {
            ASSERT_TRUE(lines.Append(line(i)));
        }
        EXPECT_EQ(log->Count(LogLevel::Info, "Dropped the"), 0) << "909 bytes fit";
        ASSERT_TRUE(lines.Append(line(9)));
    }
    EXPECT_EQ(log->Count(LogLevel::Info, "Dropped the 3 oldest lines of"), 1) << "1010 bytes do not";
    auto kept = ReadJsonLines(file);
    ASSERT_EQ(kept.size(), 7u);
    EXPECT_EQ(kept.front()["i"], 3);
    EXPECT_EQ(kept.back()["i"], 9);
    // Opening trims a file that grew past the cap elsewhere.
    {
        std::ofstream more(file, std::ios::app | std::ios::binary);
        for (int i = 10; i < 20; ++i) {
            more << line(i) << "\n";
        }
    }
    // The file now has 707 + 1010 = 1717 bytes; trimming to 750 leaves seven lines again, 13 to
    // 19.
    JsonLinesFile reopened(file, {}, 1000);
    kept = ReadJsonLines(file);
    ASSERT_EQ(kept.size(), 7u);
    EXPECT_EQ(kept.back()["i"], 19);
}

// The headless summary read the whole analytics file back at every game end (and blocked on a FIFO).
TEST(ProductAnalytics, KeepsTheLastLineOfAnEventInMemory) {
    AnalyticsTempDir dir;
    std::filesystem::create_directories(dir.Path() / "analytics");
    // With a FIFO in place of the file no line can be read back, so what LastLine returns has to
    // come from memory, even for an event that reached no file.
    ASSERT_EQ(::mkfifo((dir.Path() / "analytics" / "product.jsonl").c_str(), 0600), 0);
    ScopedLogCapture log;
    ProductAnalytics analytics(OptionsIn(dir.Path()));
    analytics.Initialize("key");
    analytics.KeepLastLine("end");
    EXPECT_FALSE(analytics.LastLine("end"));
    analytics.LogEvent("end", {{"n", 1}});
    analytics.LogEvent("other", {{"n", 2}});
    // Replaces the line kept for the first "end" event; the "other" event in between does not
    // disturb it.
    analytics.LogEvent("end", {{"n", 3}});
    const auto last = analytics.LastLine("end");
    ASSERT_TRUE(last);
    EXPECT_EQ(nlohmann::json::parse(*last)["properties"]["n"], 3);
    EXPECT_FALSE(analytics.LastLine("other")) << "only the events asked for are kept";
}
