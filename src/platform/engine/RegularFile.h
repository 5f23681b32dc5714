#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace Platform::Runtime {

// Files of the data folder are opened only when they are regular files: a FIFO or a device put
// in their place would otherwise block the player (on open, or once its buffer is full).
namespace RegularFile {

// open(2) with the given flags plus O_NONBLOCK and O_CLOEXEC (O_NONBLOCK is cleared again once the
// file proved regular). Returns the descriptor, or -1 with `problem` saying why, to follow the
// file's name: "is a symbolic link, which is not followed" (with O_NOFOLLOW), "is not a regular
// file" or "cannot be opened (reason)".
int Open(const std::filesystem::path& path, int flags, std::string& problem, unsigned mode = 0644);

enum class ReadStatus { Read, Missing, TooLarge, Failed };

struct ReadResult {
    ReadStatus Status = ReadStatus::Failed;
    std::string Text;    // with Read
    std::string Problem; // with Failed (and TooLarge)
};

// The whole file when it is a regular file of at most maxBytes.
ReadResult Read(const std::filesystem::path& path, std::size_t maxBytes);

} // namespace RegularFile

} // namespace Platform::Runtime
