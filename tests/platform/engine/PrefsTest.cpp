/*
 * Tests preferences at two levels: PlayerPrefs over a memory store, and FilePrefsStore over real
 * files in a temporary folder. The usual pattern is to write through one store and open a second
 * on the same path, since the first could answer from memory. The captured log is the other
 * witness, counted to show that a problem is reported once and that a good file raises nothing.
 * Work that might block or has to be killed runs in a child process.
 */
#include "platform/engine/Prefs.h"

#include "EngineTestSupport.h"
#include "support/InChild.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace EngineTest;

namespace {

class PrefsFixture : public ::testing::Test {
protected:
    // PlayerPrefs keeps its store beyond a single test, so it is detached here. The destructor
    // body runs before the members are destroyed, so the folder and the log capture still exist at
    // that point.
    ~PrefsFixture() override { PlayerPrefs::SetStore(nullptr); }
    ScopedLogCapture log;
    TempDir dir;
};

} // namespace

TEST_F(PrefsFixture, ValuesByKindWithDefaultsForMissingOrOtherKinds) {
    PlayerPrefs::SetStore(std::make_shared<MemoryPrefsStore>());
    // Nothing is stored yet, so the caller's default comes back.
    EXPECT_EQ(PlayerPrefs::GetInt("sc", 4), 4);
    PlayerPrefs::SetInt("sc", 7);
    PlayerPrefs::SetFloat("vol", 0.5f);
    PlayerPrefs::SetString("name", "zimble");
    EXPECT_EQ(PlayerPrefs::GetInt("sc"), 7);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("vol"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "zimble");
    EXPECT_EQ(PlayerPrefs::GetInt("vol", -1), -1) << "a float is not an int";
    EXPECT_EQ(PlayerPrefs::GetString("sc", "x"), "x");
    EXPECT_TRUE(PlayerPrefs::HasKey("sc"));
    PlayerPrefs::DeleteKey("sc");
    EXPECT_FALSE(PlayerPrefs::HasKey("sc"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("name"));
}

TEST_F(PrefsFixture, FileStoreKeepsEveryWriteAcrossRestartsAndLeavesNoTemporaryFiles) {
    // The "sub" folder does not exist yet; the store has to create it.
    auto path = dir.Path() / "sub" / "prefs.json";
    {
        FilePrefsStore store(path);
        store.Set("sc", 2147483647);
        store.Set("rs", -3);
        store.Set("f", 0.1f);
        store.Set("whole", 2.0f);
        // JSON has no literal for NaN or infinity, so these two need a form of their own in the
        // file to survive the restart.
        store.Set("nan", std::numeric_limits<float>::quiet_NaN());
        store.Set("inf", -std::numeric_limits<float>::infinity());
        store.Set("text", std::string("a \"quoted\"\nline"));
        store.Set("gone", 1);
        store.Delete("gone");
    }
    FilePrefsStore reopened(path);
    EXPECT_EQ(std::get<int>(*reopened.Get("sc")), 2147483647);
    EXPECT_EQ(std::get<int>(*reopened.Get("rs")), -3);
    // Had 2.0f been written as a bare 2, it would read back as an int and std::get<float> would
    // throw.
    EXPECT_EQ(std::get<float>(*reopened.Get("whole")), 2.0f) << "a whole float stays a float";
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"sc\": 2147483647"), std::string::npos) << "one flat object of key -> value:\n"
                                                                  << text;
    // Exact equality is intended: the text in the file must lead back to the very same float.
    EXPECT_EQ(std::get<float>(*reopened.Get("f")), 0.1f);
    EXPECT_TRUE(std::isnan(std::get<float>(*reopened.Get("nan"))));
    EXPECT_EQ(std::get<float>(*reopened.Get("inf")), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(std::get<std::string>(*reopened.Get("text")), "a \"quoted\"\nline");
    EXPECT_FALSE(reopened.Get("gone"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1) << "only prefs.json: temporary files are renamed over it";
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(PrefsFixture, ACorruptFileIsReportedOnceAndReplacedOnTheNextWrite) {
    // Each text fails in its own way: cut short, not an object, too large for an int, a value of
    // the wrong kind, too large for a float (1e39 against about 3.4e38), or no JSON at all.
    const char* corrupt[] = {"{\"sc\": 3",
                             "[1, 2]",
                             "{\"sc\": 99999999999}",
                             "{\"sc\": [1]}",
                             "{\"sc\": {\"float\": \"lots\"}}",
                             "{\"sc\": null}",
                             "{\"sc\": 1e39}",
                             ""};
    for (const char* text : corrupt) {
        SCOPED_TRACE(text);
        // Cleared for each text, so the counts of 1 below belong to this round alone.
        log->Clear();
        auto path = dir.Path() / "prefs.json";
        std::ofstream(path) << text;
        FilePrefsStore store(path);
        EXPECT_EQ(log->Count(LogLevel::Error, "is corrupt"), 1);
        EXPECT_FALSE(store.Get("sc"));
        store.Set("sc", 1);
        // Still 1: the write that replaces the file must not repeat the report.
        EXPECT_EQ(log->Count(LogLevel::Error, "is corrupt"), 1);
        FilePrefsStore reopened(path);
        EXPECT_EQ(std::get<int>(*reopened.Get("sc")), 1);
        EXPECT_EQ(log->Count(LogLevel::Error, "is corrupt"), 1) << "the replaced file reads cleanly";
    }
}

// A valid but huge file used to be read whole (and rewritten with fsync on every save).
TEST_F(PrefsFixture, AnOversizedFileIsSetAsideAndTheStoreStartsEmpty) {
    auto path = dir.Path() / "prefs.json";
    // The padding alone is as long as the cap, so the 20 bytes around it take the file over.
    const std::string huge =
        "{\"sc\": 3, \"pad\": \"" + std::string(FilePrefsStore::MaxFileBytes, 'x') + "\"}";
    std::ofstream(path) << huge;
    FilePrefsStore store(path);
    // The value 3 is valid JSON, yet it is not picked out: past the cap nothing is loaded, unlike
    // a small file with a bad value.
    EXPECT_FALSE(store.Get("sc"));
    EXPECT_EQ(log->Count(LogLevel::Error, "is larger than 1048576 bytes; set aside as"), 1);
    // Equal size shows that the file was moved aside whole, not cut down to the cap.
    EXPECT_EQ(std::filesystem::file_size(path.string() + ".bad"), huge.size());
    store.Set("sc", 1);
    EXPECT_EQ(std::get<int>(*FilePrefsStore(path).Get("sc")), 1);
}

TEST_F(PrefsFixture, ASaveThatWouldExceedTheSizeCapIsRefusedAndTheFileStaysReadable) {
    auto path = dir.Path() / "prefs.json";
    FilePrefsStore store(path);
    store.Set("sc", 4);
    // The value alone fills the cap, so its key and quotes make the save too large.
    store.Set("pad", std::string(FilePrefsStore::MaxFileBytes, 'x'));
    EXPECT_EQ(log->Count(LogLevel::Error, "Prefs: not saved"), 1);
    EXPECT_EQ(std::get<std::string>(*store.Get("pad")).size(), FilePrefsStore::MaxFileBytes)
        << "kept in memory";
    // Memory and file now differ on purpose: a refused save leaves the last good file in place,
    // with "sc" and without "pad".
    FilePrefsStore reopened(path);
    EXPECT_EQ(std::get<int>(*reopened.Get("sc")), 4);
    EXPECT_FALSE(reopened.Get("pad"));
}

// A FIFO in place of the file used to block the start for good.
TEST_F(PrefsFixture, AFifoInPlaceOfTheFileIsNotOpenedAndTheStoreCarriesOn) {
    auto path = dir.Path() / "prefs.json";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // A blocking open would hang the whole test run, so the store is opened in a child. The result
    // is a set of bits: 3 would mean that both checks failed.
    const int result = TestSupport::RunInChild([&] {
        FilePrefsStore store(path);
        // The save puts a regular file where the FIFO was, which is why a second store can read
        // the value back.
        store.Set("sc", 1);
        return (log->Count(LogLevel::Warning, "is not a regular file") == 1 ? 0 : 1) |
               (std::get<int>(*FilePrefsStore(path).Get("sc")) == 1 ? 0 : 2);
    });
    EXPECT_EQ(result, 0) << "1: no warning, 2: not saved, 142: blocked";
}

// A folder cannot be replaced by the save's rename: no promise that it will be, no error per save.
TEST_F(PrefsFixture, AFolderInPlaceOfTheFileKeepsTheValuesInMemoryAndSaysSoOnce) {
    auto path = dir.Path() / "prefs.json";
    std::filesystem::create_directory(path);
    FilePrefsStore store(path);
    store.Set("sc", 1);
    // Two writes and an explicit save give three chances to log an error; the count below must
    // stay at 0.
    store.Set("sc", 2);
    store.Save();
    EXPECT_EQ(std::get<int>(*store.Get("sc")), 2) << "kept in memory";
    EXPECT_EQ(log->Count(LogLevel::Warning,
                         "is a folder; starting with empty preferences, which will not be kept "
                         "this run."),
              1);
    EXPECT_EQ(log->Count(LogLevel::Warning, "replaced on the next save"), 0);
    EXPECT_EQ(log->Count(LogLevel::Error, "Prefs"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// Temporary files of writers killed before their rename; a running writer's file stays.
TEST_F(PrefsFixture, TemporaryFilesOfKilledWritersAreRemovedAtStart) {
    auto path = dir.Path() / "prefs.json";
    // This child exits at once and is waited for, which leaves a process id that no longer belongs
    // to a running process.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    ::waitpid(gone, nullptr, 0);
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    // The second child sleeps until it is killed, standing in for a writer that is still at work.
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    const auto temporary = [&](pid_t pid, int n) {
        return dir.Path() / ("prefs.json.tmp-" + std::to_string(pid) + "-" + std::to_string(n));
    };
    const std::filesystem::path stale[] = {temporary(gone, 0), temporary(gone, 17)};
    // Each file stays for its own reason: a live process, this very process, an ending that is not
    // a process id and number, and a name that belongs to another preferences file.
    const std::filesystem::path kept[] = {temporary(running, 3), temporary(::getpid(), 1),
                                          dir.Path() / "prefs.json.tmp-notes",
                                          dir.Path() / "other.json.tmp-1-1"};
    for (const auto& file : stale) {
        std::ofstream(file) << "{}";
    }
    for (const auto& file : kept) {
        std::ofstream(file) << "{}";
    }
    // Opening the store does the cleaning. The sleeping child may be killed only after this, or
    // its file would count as left behind.
    FilePrefsStore store(path);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    for (const auto& file : stale) {
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
    for (const auto& file : kept) {
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
    }
}

TEST_F(PrefsFixture, AFolderRemovedWhileRunningIsMadeAgainOnTheNextWrite) {
    auto path = dir.Path() / "data" / "prefs.json";
    FilePrefsStore store(path);
    store.Set("sc", 1);
    // The first write made the folder, so removing it now checks that the store does not rely on
    // having made it once.
    std::filesystem::remove_all(path.parent_path());
    store.Set("sc", 2);
    EXPECT_EQ(std::get<int>(*FilePrefsStore(path).Get("sc")), 2);
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(PrefsFixture, AFailedWriteIsLoggedAndKeepsTheValueInMemory) {
    auto blocker = dir.Path() / "file";
    std::ofstream(blocker) << "x";
    FilePrefsStore store(blocker / "prefs.json"); // parent is a file: nothing can be written
    store.Set("sc", 5);
    EXPECT_EQ(std::get<int>(*store.Get("sc")), 5);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Prefs: can't"));
}

TEST(PrefsPath, DefaultPathKeepsTheApplicationIdentifierInsideTheDataFolder) {
    ::unsetenv("ZIMBLE_PREFS");
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(FilePrefsStore::DefaultPath("com.tavrin.zimble"), "/data/com.tavrin.zimble/prefs.json");
    // Slashes become underscores, so "../../etc" turns into one folder name and cannot climb out
    // of the data folder.
    EXPECT_EQ(FilePrefsStore::DefaultPath("../../etc"), "/data/.._.._etc/prefs.json");
    // The name ".." has no slash to replace and would still mean the parent folder, so a fixed
    // name takes its place.
    EXPECT_EQ(FilePrefsStore::DefaultPath(".."), "/data/zimble/prefs.json");
    ::setenv("ZIMBLE_PREFS", "/tmp/p.json", 1);
    // ZIMBLE_PREFS gives the whole path and wins over both the data folder and the identifier.
    EXPECT_EQ(FilePrefsStore::DefaultPath("x"), "/tmp/p.json");
    ::unsetenv("ZIMBLE_PREFS");
}

// A writer killed at random moments leaves the old or the new file, never a torn one.
TEST_F(PrefsFixture, AKillDuringWritesNeverLeavesATornFile) {
    auto path = dir.Path() / "prefs.json";
    // The fixed seed repeats the same delays on each run, though where the kill lands in a write
    // still depends on scheduling.
    std::mt19937 random(1234);
    for (int round = 0; round < 6; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::SetSinks({});
            FilePrefsStore store(path);
            // The loop has no exit; the child ends by SIGKILL, so no destructor or final save can
            // tidy up after it.
            for (int i = 0;; ++i) {
                store.Set("sc", i);
                // The length runs from 0 to 4095 and starts again, so successive files differ in
                // size and a partly replaced one would not parse.
                store.Set("text", std::string(static_cast<std::size_t>(i % 4096), 'x'));
            }
        }
        ::usleep(std::uniform_int_distribution<int>(2000, 15000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        log->Clear();
        FilePrefsStore reopened(path);
        // Which values survived depends on the moment of the kill, so only the file's being
        // readable is checked.
        EXPECT_FALSE(log->ContainsAny("corrupt")) << "round " << round;
    }
    EXPECT_TRUE(std::filesystem::exists(path));
}

// One value that is not a pref used to discard every key, and the next save overwrote the file
// with nothing kept of it: the file is set aside whole and the values that could be read live on.
TEST_F(PrefsFixture, AFileWithBadValuesIsSetAsideAndItsGoodValuesAreKept) {
    struct Case {
        std::string text;
        std::vector<std::string> kept;
    };
    // Two kinds of damage are told apart. A well-formed value that is no pref, such as 1e39 or
    // [1], is skipped and "z" after it is kept. Broken syntax or broken text, such as a bare NaN
    // or the byte 0xFF, ends the reading, so only the keys before it are kept.
    const Case cases[] = {
        {R"({"a": 1, "bad": 1e39, "z": 2})", {"a", "z"}},
        {R"({"a": 1, "bad": 99999999999, "z": 2})", {"a", "z"}},
        {R"({"a": 1, "bad": [1], "z": 2})", {"a", "z"}},
        {R"({"a": 1, "bad": {"float": "lots"}, "z": 2})", {"a", "z"}},
        {R"({"a": 1, "f": {"float": "NaN"}, "bad": NaN, "z": 2})", {"a", "f"}},
        {"{\"a\": 1, \"bad\": \"\xff\", \"z\": 2}", {"a"}},
        {R"({"a": 1, "bad": "\ud800", "z": 2})", {"a"}},
        {R"({"a": 1, "sc": 12)", {"a"}}, // cut short: 12 may have been 123
    };
    for (const auto& [text, kept] : cases) {
        SCOPED_TRACE(text);
        log->Clear();
        const auto path = dir.Path() / "prefs.json";
        // Without this, a copy left by the previous case could pass for this one's.
        std::filesystem::remove(path.string() + ".bad");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        {
            FilePrefsStore store(path);
            EXPECT_EQ(log->Count(LogLevel::Error, "set aside as"), 1);
            // The keys that must be missing are checked as well as those kept, so a bad value
            // cannot slip in as some default.
            for (const char* key : {"a", "f", "z", "bad", "sc"}) {
                const bool expected = std::find(kept.begin(), kept.end(), key) != kept.end();
                EXPECT_EQ(store.Get(key).has_value(), expected) << key;
            }
        }
        std::ifstream aside(path.string() + ".bad", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), text) << "set aside as it was";
        FilePrefsStore reopened(path);
        // No Set was called on the first store, so "a" can be in the new file only if opening the
        // damaged one saved it.
        EXPECT_EQ(reopened.Get("a").has_value(), true) << "the good values are saved at once";
        EXPECT_EQ(log->Count(LogLevel::Error, "is corrupt"), 1) << "the saved file reads cleanly";
    }
}

// A file under the cap in compact form loaded, but every save was refused as its pretty form was
// larger than the cap, so progress was never kept again.
TEST_F(PrefsFixture, AFileThatLoadsCanBeSavedAgain) {
    const auto path = dir.Path() / "prefs.json";
    // Floats read from their shortest text were written back as 17 digits.
    const char* values[] = {
        "0.1", "1e5", "1e-45", "3.4e38", "-0.0", "7", "\"\\u00e9t\\u00e9\"", "{\"float\":\"NaN\"}"};
    std::string text = "{";
    std::size_t keys = 0;
    // One more entry adds at most 25 bytes with a six-digit key: 4 for comma, quotes and colon, 6
    // for the key and 15 for the longest value. Stopping within 64 bytes of the cap therefore
    // leaves room for it and the closing brace.
    while (text.size() < FilePrefsStore::MaxFileBytes - 64) {
        // Key n takes value n modulo 8, so keys "0" to "7" hold the eight values in order; the
        // checks at the end rely on that.
        text += (keys == 0 ? "\"" : ",\"") + std::to_string(keys) + "\":" + values[keys % std::size(values)];
        ++keys;
    }
    text += "}";
    ASSERT_LE(text.size(), FilePrefsStore::MaxFileBytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    FilePrefsStore store(path);
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(log->Entries().empty()) << log->Entries().front().Message;
    // Changing one key rewrites the whole file, which puts the size of every other value to the
    // test.
    store.Set("0", 2.5f);
    EXPECT_EQ(log->Count(LogLevel::Error, "not saved"), 0);
    FilePrefsStore reopened(path);
    EXPECT_EQ(std::get<float>(*reopened.Get("0")), 2.5f);
    EXPECT_EQ(std::get<float>(*reopened.Get("1")), 1e5f);
    EXPECT_EQ(std::get<float>(*reopened.Get("2")), 1e-45f);
    EXPECT_EQ(std::get<std::string>(*reopened.Get("6")), "\xc3\xa9t\xc3\xa9");
    EXPECT_TRUE(std::isnan(std::get<float>(*reopened.Get("7"))));
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(std::get<float>(*reopened.Get("4"))));
    EXPECT_EQ(std::get<int>(*reopened.Get("5")), 7);
}

// A player whose files need a further step to be kept (the browser's IndexedDB) is told of each
// write that reached the file, and only of those.
TEST_F(PrefsFixture, TheWrittenHookHearsOfEveryWriteThatReachedTheFile) {
    int written = 0;
    FilePrefsStore store(dir.Path() / "prefs.json", [&] { ++written; });
    store.Set("sc", 1);
    store.Delete("sc");
    store.Delete("sc"); // nothing to delete: nothing written
    store.Save();
    // The three are the Set, the first Delete and the explicit Save, which writes even though no
    // value changed.
    EXPECT_EQ(written, 3);
    store.Set("pad", std::string(FilePrefsStore::MaxFileBytes, 'x'));
    EXPECT_EQ(written, 3) << "a refused save is not announced";

    std::filesystem::create_directory(dir.Path() / "folder.json");
    // A folder stands at this path, so the store keeps its values in memory and the count must not
    // move.
    FilePrefsStore inMemory(dir.Path() / "folder.json", [&] { ++written; });
    inMemory.Set("sc", 1);
    EXPECT_EQ(written, 3) << "values only in memory are not announced";
}
