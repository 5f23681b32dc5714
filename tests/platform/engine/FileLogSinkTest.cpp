/*
 * Checks the file sink across two sessions on one file: the first mends an unfinished last line,
 * the second writes enough to push older lines into "player.log.1" and then out altogether.
 */
#include "platform/engine/Log.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace Platform::Runtime;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The log only grew, session after session; and a line torn by a full disk stayed glued to the next.
TEST(Log, AFileSinkMendsATornLineAndKeepsOneOldFileAtItsCap) {
    TestSupport::TempDir dir;
    const auto file = dir.Path() / "player.log";
    std::ofstream(file, std::ios::binary) << "Info: whole\nInfo: to";
    {
        FileLogSink sink(file.string(), 100);
        sink.Write(LogLevel::Info, "next");
    }
    EXPECT_EQ(ReadAll(file), "Info: whole\nInfo: next\n");
    {
        FileLogSink sink(file.string(), 100);
        for (int i = 0; i < 10; ++i) {
            sink.Write(LogLevel::Info, "line " + std::to_string(i) + std::string(20, '.'));
        }
    }
    const std::string old = ReadAll(dir.Path() / "player.log.1");
    const std::string now = ReadAll(file);
    EXPECT_LE(now.size(), 100u);
    EXPECT_LE(old.size(), 100u);
    EXPECT_NE(now.find("line 9"), std::string::npos) << now;
    EXPECT_NE(old.find("line 6"), std::string::npos) << "the file before the last one is gone: " << old;
    EXPECT_EQ(old.back(), '\n');
}
