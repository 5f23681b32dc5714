/*
 * Tests PushMessaging, which hands a registration token and incoming messages to handlers. The
 * token is kept in a file of the folder given in the options, so instances on the same folder
 * agree on it. Messages enter through Deliver or as JSON files dropped into that folder, which are
 * taken when it is polled, directly or from an engine step. Handlers run on another thread, so the
 * tests wait for results and share them through a mutex or an atomic. Cases with planted FIFOs run
 * in a child process.
 */
#include "platform/sdk/PushMessaging.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "support/InChild.h"
#include "support/SmallStack.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace Platform::Sdk;
using Platform::Runtime::LogLevel;
using TestSupport::WaitFor;

using DirGuard = TestSupport::TempDir;

// A file that cannot be opened also gives an empty string, so the callers compare with text that
// is not empty.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PushMessagingTest, OneRegistrationTokenPerInstall) {
    DirGuard a;
    DirGuard b;
    // Each temporary instance is gone at the end of its statement, so an equal token on the next
    // line has to come from what the folder holds.
    const auto first = std::make_shared<PushMessaging>(PushOptions{a.Path()})->Token();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(std::make_shared<PushMessaging>(PushOptions{a.Path()})->Token(), first)
        << "same install, same token";
    EXPECT_NE(std::make_shared<PushMessaging>(PushOptions{b.Path()})->Token(), first);
    // A damaged token file is replaced, not trusted.
    std::ofstream(a.Path() / "registration-token") << "../../etc/passwd";
    const auto replaced = std::make_shared<PushMessaging>(PushOptions{a.Path()})->Token();
    EXPECT_EQ(replaced.size(), 32u);
    EXPECT_NE(replaced, first);
}

// A FIFO in place of the token file, or dropped as a message, used to block the start.
TEST(PushMessagingTest, AFifoInTheFolderIsNotRead) {
    DirGuard dir;
    ASSERT_EQ(::mkfifo((dir.Path() / "registration-token").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir.Path() / "pipe.json").c_str(), 0600), 0);
    // A plain open of a FIFO for reading waits for a writer, and none comes. In a child such a
    // hang ends as a result code and does not stop the test run.
    const int result = TestSupport::RunInChild([&] {
        auto messaging = std::make_shared<PushMessaging>(PushOptions{dir.Path()});
        messaging->PollDropFolder();
        // A token file that cannot be read must not cost the caller its token: one of the usual
        // length is still returned.
        return messaging->Token().size() == 32 ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "1: no token, 142: blocked";
}

// The token was written through "registration-token.tmp" with a plain open: a FIFO there hung the
// pool thread with the messaging lock held, and a link there overwrote a file elsewhere.
TEST(PushMessagingTest, TheTokenIsNeverWrittenThroughAPlantedFileOrFolder) {
    DirGuard dir;
    const auto victim = dir.Path() / "victim.txt";
    std::ofstream(victim) << "keep\n";
    const auto outside = dir.Path() / "outside";
    std::filesystem::create_directories(outside);
    const auto fifoFolder = dir.Path() / "fifo";
    const auto linkFolder = dir.Path() / "link";
    std::filesystem::create_directories(fifoFolder);
    std::filesystem::create_directories(linkFolder);
    ASSERT_EQ(::mkfifo((fifoFolder / "registration-token.tmp").c_str(), 0600), 0);
    std::filesystem::create_symlink(victim, linkFolder / "registration-token.tmp");
    std::filesystem::create_directory_symlink(outside, dir.Path() / "linked");
    // In the first two folders only the temporary name is occupied; in the third the folder itself
    // leads elsewhere. A token is expected from each, even where it may not be stored.
    for (const auto& folder : {fifoFolder, linkFolder, dir.Path() / "linked"}) {
        SCOPED_TRACE(folder.string());
        const int result = TestSupport::RunInChild([&] {
            auto messaging = std::make_shared<PushMessaging>(PushOptions{folder});
            return messaging->Token().size() == 32 ? 0 : 1;
        });
        EXPECT_EQ(result, 0) << "1: no token, 142: blocked";
    }
    EXPECT_EQ(ReadAll(victim), "keep\n");
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    // The occupied temporary name does not stop the token from being stored, and it ends up in a
    // regular file, not in a link.
    EXPECT_TRUE(std::filesystem::is_regular_file(linkFolder / "registration-token"));
    const auto again = std::make_shared<PushMessaging>(PushOptions{linkFolder})->Token();
    EXPECT_EQ(ReadAll(linkFolder / "registration-token"), again + "\n") << "stored and read back";
}

TEST(PushMessagingTest, HandlersRunOnAWorkerThreadTokenOnceMessagesEach) {
    auto messaging = std::make_shared<PushMessaging>();
    std::mutex mutex;
    std::vector<std::string> tokens, senders;
    // Once false it stays false, since each handler combines its check with the old value, so a
    // single call on the caller's thread fails the test.
    std::atomic<bool> elsewhere{true};
    const auto caller = std::this_thread::get_id();
    messaging->AddTokenReceived([&](const std::string& token) {
        std::lock_guard lock(mutex);
        elsewhere = elsewhere && std::this_thread::get_id() != caller;
        tokens.push_back(token);
    });
    messaging->AddMessageReceived([&](const PushMessage& message) {
        std::lock_guard lock(mutex);
        elsewhere = elsewhere && std::this_thread::get_id() != caller;
        senders.push_back(message.From);
    });
    messaging->Deliver({"one", "", "", "", {}});
    messaging->Deliver({"two", "", "", "", {}});
    // The lock is taken inside the condition and released between tries; held throughout, it would
    // keep the handlers from recording anything.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(mutex);
        return tokens.size() == 1 && senders.size() == 2;
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(tokens[0], messaging->Token());
    EXPECT_TRUE(elsewhere.load());
}

TEST(PushMessagingTest, MessagesWaitForTheFirstHandler) {
    auto messaging = std::make_shared<PushMessaging>();
    messaging->Deliver({"early", "", "", "", {}});
    std::atomic<int> received{0};
    messaging->AddMessageReceived([&](const PushMessage& message) {
        if (message.From == "early") {
            ++received;
        }
    });
    ASSERT_TRUE(WaitFor([&] { return received.load() == 1; }));
}

TEST(PushMessagingTest, TheDropFolderDeliversMessagesAndSetsAsideWhatItCannotRead) {
    Platform::Runtime::ScopedLogCapture capture;
    DirGuard dir;
    auto messaging = std::make_shared<PushMessaging>(PushOptions{dir.Path()});
    std::mutex mutex;
    std::vector<PushMessage> received;
    messaging->AddMessageReceived([&](const PushMessage& message) {
        std::lock_guard lock(mutex);
        received.push_back(message);
    });
    // The number in data reaches the handler as text: "n": 3 arrives as "3".
    std::ofstream(dir.Path() / "a.json") << R"({"from": "campaign-7", "messageId": "m1",
        "notification": {"title": "New sounds", "body": "Try them"}, "data": {"pack": "retro", "n": 3}})";
    std::ofstream(dir.Path() / "b.json") << "not json";
    std::ofstream(dir.Path() / "notes.txt") << "ignored";
    Platform::Runtime::Engine engine;
    messaging->WatchDropFolder(engine);
    // This step reads the folder, but the handler runs on another thread, so the message has to be
    // waited for. The file that does not parse is renamed to b.bad.
    engine.Step(1.0 / 60.0);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(mutex);
        return received.size() == 1;
    }));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(received[0].From, "campaign-7");
        EXPECT_EQ(received[0].Title, "New sounds");
        EXPECT_EQ(received[0].Data.at("pack"), "retro");
        EXPECT_EQ(received[0].Data.at("n"), "3");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "a.json"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "b.bad"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "notes.txt"));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "b.json"));
    EXPECT_EQ(messaging->PollDropFolder(), 0u) << "each message is delivered once";
}

// A phone game must not list a folder on every frame: the watch looks about once a second of
// engine time, whatever the frame rate.
TEST(PushMessagingTest, TheWatchListsTheFolderAboutOnceASecond) {
    Platform::Runtime::ScopedLogCapture capture;
    DirGuard dir;
    auto messaging = std::make_shared<PushMessaging>(PushOptions{dir.Path()});
    Platform::Runtime::Engine engine;
    messaging->WatchDropFolder(engine);
    engine.Step(1.0 / 60.0); // the first frame looks at once
    const auto dropped = dir.Path() / "late.json";
    std::ofstream(dropped) << R"({"messageId": "m2"})";
    // 58 frames of 1/60 s are about 0.97 s since the first look, just under a second. The step of
    // 0.25 s after them makes it about 1.22 s, and the file must be gone as soon as that step
    // returns.
    for (int frame = 0; frame < 58; ++frame) {
        engine.Step(1.0 / 60.0);
    }
    EXPECT_TRUE(std::filesystem::exists(dropped)) << "looked again within the second";
    engine.Step(0.25);
    EXPECT_FALSE(std::filesystem::exists(dropped)) << "a second later the message is taken";
}

// About 32,000 levels in 64 KB: printing such a value overflows a small stack, and the file was
// never set aside, so every start crashed on it again.
TEST(PushMessagingTest, ADeeplyNestedDropFileIsSetAsideOnAPhoneSizedStack) {
    Platform::Runtime::ScopedLogCapture capture;
    DirGuard dir;
    const std::size_t levels = 32000;
    std::ofstream(dir.Path() / "deep.json")
        << R"({"data":{"x":)" << std::string(levels, '[') << std::string(levels, ']') << "}}";
    auto messaging = std::make_shared<PushMessaging>(PushOptions{dir.Path()});
    // The poll counts this file although it ends up as deep.bad. It runs on a small stack because
    // recursion that an ordinary test thread survives might not fit there.
    TestSupport::RunOnSmallStack([&] { EXPECT_EQ(messaging->PollDropFolder(), 1u); });
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "deep.json"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "deep.bad"));
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "deep.json is nested deeper than 64 levels"));
    // Under its new name the file is no longer picked up, so a later poll does not meet it again.
    EXPECT_EQ(messaging->PollDropFolder(), 0u);
}

} // namespace
