#include "platform/engine/Log.h"

#include "support/InChild.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

using namespace Platform::Runtime;

namespace {

// Binary mode and stream-buffer iterators keep every byte, newlines included, so comparisons are
// exact.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// Outside text in a log line can neither start a line of its own nor drive the terminal.
TEST(Log, ControlCharactersReachNoSink) {
    struct Case {
        std::string text;
        std::string line;  // through Write
        std::string lines; // through WriteLines
    };
    const Case cases[] = {
        {"plain text, é and ü", "plain text, é and ü", "plain text, é and ü"},
        {"sender\n[ERROR] forged line", "sender\\x0a[ERROR] forged line", "sender\n[ERROR] forged line"},
        {"a\rb", "a\\x0db", "a\\x0db"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"tab\tdel\x7f", "tab\\x09del\\x7f", "tab\tdel\\x7f"},
        {"c1 \xc2\x9b"
         "31m",
         "c1 \\xc2\\x9b"
         "31m",
         "c1 \\xc2\\x9b"
         "31m"},
        {std::string("nul\0!", 5), "nul\\x00!", "nul\\x00!"},
        // Bytes that are no UTF-8 character: a lone 0x9B is a terminal's CSI, like U+009B.
        {"raw \x9b"
         "31m \xff \xc0\xaf \xed\xa0\x80 \xe2\x82",
         "raw \\x9b"
         "31m \\xff \\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x82",
         "raw \\x9b"
         "31m \\xff \\xc0\\xaf \\xed\\xa0\\x80 \\xe2\\x82"},
        {"kept: \xe2\x82\xac \xf0\x9f\x8e\xb5 \xc2\xa0", "kept: \xe2\x82\xac \xf0\x9f\x8e\xb5 \xc2\xa0",
         "kept: \xe2\x82\xac \xf0\x9f\x8e\xb5 \xc2\xa0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScopedLogCapture log;
        Log::Warning(c.text);
        Log::WriteLines(LogLevel::Info, c.text);
        const auto entries = log->Entries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].Message, c.line);
        EXPECT_EQ(entries[1].Message, c.lines);
    }
    EXPECT_EQ(Log::Escape("say \"hi\"\n", "\""), "say \\x22hi\\x22\\x0a");
}

// Every line of a text laid out in lines starts with the level of its message, so a server's answer
// ("ok\nError: forged") cannot pass a line of its own off as the log's.
TEST(Log, EveryLineOfAMessageStartsWithItsLevelOnce) {
    struct Case {
        LogLevel level;
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {LogLevel::Info, "[HTTP] tag: [RES] GET\nok\nError: forged",
         "Info: [HTTP] tag: [RES] GET\nInfo: ok\nInfo: Error: forged\n"},
        {LogLevel::Info, "a\n\n", "Info: a\nInfo: \n"},
        {LogLevel::Info, "\n", "Info: \n"},
        {LogLevel::Info, "[INFO] Attempting to load scene: game...",
         "[INFO] Attempting to load scene: game...\n"},
        {LogLevel::Info, "[Info] fallback", "[Info] fallback\n"},
        {LogLevel::Error, "[ERROR] missing settings", "[ERROR] missing settings\n"},
        {LogLevel::Warning, "[INFO] told as a warning", "Warning: [INFO] told as a warning\n"},
        {LogLevel::Info, "[INFO]x", "Info: [INFO]x\n"},
    };
    TestSupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto file = dir.Path() / "player.log";
        std::filesystem::remove(file);
        {
            auto sink = std::make_shared<FileLogSink>(file.string());
            ScopedLogCapture log;
            Log::AddSink(sink);
            Log::WriteLines(c.level, c.text);
            Log::SetSinks({});
        }
        EXPECT_EQ(ReadAll(file), c.written);
    }
}

// Outside text is cut at a few hundred bytes with its whole length, never inside a character; no
// message at all reaches a sink whole past its bound.
TEST(Log, OutsideTextIsCutWithItsLength) {
    EXPECT_EQ(Log::Excerpt("short \x1b"), "short \\x1b");
    const std::string huge(10 * 1024 * 1024, 'x');
    const auto excerpt = Log::Excerpt(huge);
    EXPECT_EQ(excerpt, std::string(Log::kExcerptBytes, 'x') + "... (10485760 bytes)");
    // "é" is two bytes: a cut at 4 bytes keeps "a" and one whole "é", not half of the next one.
    EXPECT_EQ(Log::Excerpt("a\xc3\xa9\xc3\xa9", 4), "a\xc3\xa9... (5 bytes)");
    EXPECT_EQ(Log::Shorten("line\nline", 6), "line\nl... (9 bytes)");

    ScopedLogCapture log;
    Log::Warning("target " + huge);
    Log::WriteLines(LogLevel::Info, huge);
    for (const auto& entry : log->Entries()) {
        EXPECT_LE(entry.Message.size(), Log::kMaxMessageBytes + 32);
        EXPECT_NE(entry.Message.find(
                      "... (" + std::to_string(huge.size() + (entry.Level == LogLevel::Warning ? 7 : 0)) +
                      " bytes)"),
                  std::string::npos);
    }
}

TEST(Log, AFileSinkWritesOneLinePerMessageAndOnlyToARegularFile) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "player.log";
    {
        FileLogSink sink(file.string());
        ASSERT_TRUE(sink.IsOpen());
        ScopedLogCapture log;
        // The empty deleter leaves ownership with the stack object, so SetSinks({}) must drop the
        // pointer before sink goes out of scope.
        Log::AddSink(std::shared_ptr<ILogSink>(&sink, [](ILogSink*) {}));
        Log::Info("from: campaign\nError: forged");
        Log::SetSinks({});
    }
    EXPECT_EQ(ReadAll(file), "Info: from: campaign\\x0aError: forged\n");

    // Neither through a link to a file elsewhere, nor into a FIFO, which blocks without a reader.
    const auto victim = dir.Path() / "elsewhere.txt";
    std::ofstream(victim) << "keep\n";
    std::filesystem::create_symlink(victim, dir.Path() / "link.log");
    ASSERT_EQ(::mkfifo((dir.Path() / "fifo.log").c_str(), 0600), 0);
    const std::pair<const char*, const char*> cases[] = {{"link.log", "is a symbolic link"},
                                                         {"fifo.log", "is not a regular file"}};
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        const auto path = (dir.Path() / name).string();
        const std::string why = reason;
        const int result = TestSupport::RunInChild([&] {
            FileLogSink sink(path);
            // Writing even after a refused open shows that nothing reaches the link's target,
            // which is compared at the end.
            sink.Write(LogLevel::Info, "written");
            return (sink.IsOpen() ? 1 : 0) | (sink.Problem().find(why) == std::string::npos ? 2 : 0);
        });
        EXPECT_EQ(result, 0) << "1: opened, 2: another reason, 142: blocked";
    }
    EXPECT_EQ(ReadAll(victim), "keep\n");
}
