// The files of a folder that another program can write to: what is planted there (links to files
// and folders elsewhere, second hard links, FIFOs, temporary names guessed in advance) must neither
// block a reader nor send a write outside the folder.

#include "platform/files/Folder.h"

#include "platform/files/FolderLock.h"
#include "platform/files/LineFile.h"
#include "support/InChild.h"
#include "support/TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Platform::Files;
using TestSupport::TempDir;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder "data" with a file "victim.txt" next to it, outside.
struct Planted {
    TempDir dir;
    std::filesystem::path data = dir.Path() / "data";
    std::filesystem::path victim = dir.Path() / "victim.txt";
    Planted() {
        std::filesystem::create_directories(data);
        std::ofstream(victim) << "keep\n";
    }
};

TEST(Folder, AFileToWriteIsOpenedOnlyWhenItIsARegularFileWithOneName) {
    Planted planted;
    std::filesystem::create_symlink(planted.victim, planted.data / "link");
    std::filesystem::create_hard_link(planted.victim, planted.data / "second-name");
    ASSERT_EQ(::mkfifo((planted.data / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", planted.data / "zero");
    std::string problem;
    const Folder folder = Folder::Open(planted.data, problem);
    ASSERT_TRUE(folder.IsOpen()) << problem;
    const std::pair<const char*, const char*> cases[] = {{"link", "is a symbolic link"},
                                                         {"second-name", "has another hard link"},
                                                         {"fifo", "is not a regular file"},
                                                         {"zero", "is a symbolic link"}};
    for (const auto& [name, why] : cases) {
        SCOPED_TRACE(name);
        const std::string reason = why;
        // In a child: a FIFO opened the blocking way would never return.
        const int result = TestSupport::RunInChild([&] {
            std::string problem;
            const int file = folder.OpenFile(name, O_WRONLY | O_APPEND | O_CREAT | O_TRUNC, problem);
            return (file >= 0 ? 1 : 0) | (problem.find(reason) == std::string::npos ? 2 : 0);
        });
        EXPECT_EQ(result, 0) << "1: opened, 2: another reason, 142: blocked";
    }
    EXPECT_EQ(ReadAll(planted.victim), "keep\n");
    // Read, a FIFO or a device says so at once instead of blocking or reading without end.
    for (const char* name : {"fifo", "zero"}) {
        SCOPED_TRACE(name);
        const int result = TestSupport::RunInChild([&] {
            const auto read = folder.Read(name, 1000);
            return read.Status == ReadStatus::Failed ? 0 : 1;
        });
        EXPECT_EQ(result, 0) << "1: read, 142: blocked";
    }
}

TEST(Folder, ALinkInPlaceOfASubFolderIsNotFollowed) {
    Planted planted;
    const auto outside = planted.dir.Path() / "outside";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directory_symlink(outside, planted.data / "analytics");
    std::string problem;
    const Folder folder = Folder::Open(planted.data, problem);
    EXPECT_FALSE(folder.Sub("analytics", problem).IsOpen());
    EXPECT_NE(problem.find("is a symbolic link"), std::string::npos) << problem;
    EXPECT_FALSE(Folder::Open(planted.data / "analytics", problem, false, true).IsOpen());
    EXPECT_NE(problem.find("is a symbolic link"), std::string::npos) << problem;
    const Folder made = folder.Sub("push", problem);
    ASSERT_TRUE(made.IsOpen()) << problem;
    EXPECT_TRUE(std::filesystem::is_directory(planted.data / "push"));
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

// Temporary names guessed in advance (the writer's pid and a counter) let a planted link take the
// write; a replacement goes through a name made at random and created exclusively.
TEST(Folder, AReplacementIsWholeAndNeverGoesThroughAPlantedName) {
    Planted planted;
    const std::string guessed = "prefs.json.tmp-" + std::to_string(::getpid());
    std::filesystem::create_symlink(planted.victim, planted.data / guessed);
    for (int n = 0; n < 4; ++n) {
        std::filesystem::create_symlink(planted.victim, planted.data / (guessed + "-" + std::to_string(n)));
    }
    std::filesystem::create_symlink(planted.victim, planted.data / "prefs.json");
    std::string problem;
    const Folder folder = Folder::Open(planted.data, problem);
    ASSERT_TRUE(folder.Replace("prefs.json", "{\"sc\": 1}\n", problem)) << problem;
    EXPECT_EQ(ReadAll(planted.victim), "keep\n");
    EXPECT_FALSE(std::filesystem::is_symlink(planted.data / "prefs.json"))
        << "the link is replaced, not followed";
    EXPECT_EQ(ReadAll(planted.data / "prefs.json"), "{\"sc\": 1}\n");
    int temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(planted.data)) {
        temporaries += !entry.is_symlink() && entry.path().filename() != "prefs.json";
    }
    EXPECT_EQ(temporaries, 0) << "no temporary file is left behind";
}

TEST(FolderLock, OneHolderAtATimeAndTheNextOneKnowsWho) {
    TempDir dir;
    std::string problem;
    const Folder folder = Folder::Open(dir.Path(), problem);
    {
        const FolderLock first(folder, "player.lock");
        ASSERT_TRUE(first.IsHeld()) << first.Problem();
        // Another process, as a second player would be.
        const int second = TestSupport::RunInChild([&] {
            const FolderLock lock(folder, "player.lock");
            return lock.IsHeld() ? 1 : lock.IsBusy() && lock.Holder() == ::getppid() ? 0 : 2;
        });
        EXPECT_EQ(second, 0) << "1: taken twice, 2: the holder is not named";
    }
    const FolderLock after(folder, "player.lock");
    EXPECT_TRUE(after.IsHeld()) << "released with its holder";
}

TEST(FolderLock, APlantedLockFileIsTakenBack) {
    Planted planted;
    std::string problem;
    const Folder folder = Folder::Open(planted.data, problem);
    std::filesystem::create_symlink(planted.victim, planted.data / "player.lock");
    {
        const FolderLock lock(folder, "player.lock");
        EXPECT_TRUE(lock.IsHeld()) << lock.Problem();
    }
    std::filesystem::remove(planted.data / "player.lock");
    ASSERT_EQ(::mkfifo((planted.data / "player.lock").c_str(), 0600), 0);
    const int result =
        TestSupport::RunInChild([&] { return FolderLock(folder, "player.lock").IsHeld() ? 0 : 1; });
    EXPECT_EQ(result, 0) << "1: not taken, 142: blocked";
    EXPECT_EQ(ReadAll(planted.victim), "keep\n");
}

// Under a file-size limit a write stops short with EFBIG (SIGXFSZ ignored, as the player does): what
// made it of the line is cut off again, so the file holds whole lines only.
TEST(LineFile, AnAppendPastAFileSizeLimitIsCutBackToTheLastWholeLine) {
    TempDir dir;
    const int result = TestSupport::RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        std::string problem;
        const Folder folder = Folder::Open(dir.Path(), problem);
        LineFile file;
        if (!file.Open(folder, "lines")) {
            return 1;
        }
        const rlimit limit{1000, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        int error = 0;
        int appended = 0;
        while (file.Append(std::string(90, 'x'), error)) {
            ++appended;
        }
        return appended == 10 && error == EFBIG && file.Size() == 910 ? 0 : 2;
    });
    EXPECT_EQ(result, 0) << "1: not opened, 2: not cut back, 153: killed by SIGXFSZ";
    EXPECT_EQ(ReadAll(dir.Path() / "lines").size(), 910u);
}

TEST(LineFile, OpeningDropsOnlyATornLastLine) {
    TempDir dir;
    std::string problem;
    const Folder folder = Folder::Open(dir.Path(), problem);
    const std::pair<std::string, std::string> cases[] = {
        {"one\ntwo\nth", "one\ntwo\n"}, {"torn", ""}, {"one\n", "one\n"}, {"", ""}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        std::ofstream(dir.Path() / "log", std::ios::trunc | std::ios::binary) << before;
        LineFile file;
        ASSERT_TRUE(file.Open(folder, "log"));
        EXPECT_EQ(file.DropTornTail(), before.size() - after.size());
        EXPECT_EQ(file.Size(), after.size());
        EXPECT_EQ(ReadAll(dir.Path() / "log"), after);
    }
}

} // namespace
