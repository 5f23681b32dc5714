#pragma once

#include "support/TempDir.h"

// Starting the headless player as a child process, killing it, and reading what it left.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Faults {

using TempDir = TestSupport::TempDir;

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The player with its stdout going to `out` (a file, or the write end of a pipe when outFd >= 0) and
// its stderr to `err` (nowhere when empty).
class Player {
public:
    Player(const std::vector<std::string>& args, const std::filesystem::path& out, int outFd = -1,
           const std::filesystem::path& err = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (outFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.empty() ? "/dev/null" : err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> all{ZIMBLE_PLAYER};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const int failed = posix_spawn(&pid, ZIMBLE_PLAYER, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            throw std::runtime_error("can't start " + std::string(ZIMBLE_PLAYER));
        }
    }
    ~Player() {
        if (pid > 0) {
            Kill();
        }
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    pid_t Pid() const { return pid; }

    // SIGKILL and reap; the exit status.
    int Kill() {
        ::kill(pid, SIGKILL);
        return Wait();
    }

    // Reaps the child; its peak resident memory in KiB is kept in PeakKib().
    int Wait() {
        int status = 0;
        rusage usage{};
        while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        pid = -1;
        peakKib = usage.ru_maxrss;
        return status;
    }
    long PeakKib() const { return peakKib; }

private:
    pid_t pid = -1;
    long peakKib = 0;
};

} // namespace Faults
