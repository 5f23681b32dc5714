#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Platform::Files {

enum class ReadStatus { Read, Missing, TooLarge, Failed };

struct ReadResult {
    ReadStatus Status = ReadStatus::Failed;
    std::string Text;    // with Read
    std::string Problem; // with Failed and TooLarge
};

// A folder held by its descriptor. Its files are opened relative to it, so a link put in place of
// the folder after it was opened cannot send them elsewhere, and only by plain names (no '/').
// Problems are texts that follow the file's or folder's name ("is a symbolic link, ...").
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder at path (with create, made with its parents when missing). With followLink false a symbolic
    // link at the path's last part is refused (its parents are the caller's choice and are followed).
    static Folder Open(const std::filesystem::path& path, std::string& problem, bool followLink = true,
                       bool create = false);
    // A sub-folder by name, made when missing; a link in its place is never followed.
    Folder Sub(std::string_view name, std::string& problem) const;

    bool IsOpen() const { return descriptor >= 0; }
    int Descriptor() const { return descriptor; }
    const std::filesystem::path& Path() const { return path; }

    // The named file, only when it is a regular file: opened non-blocking (a FIFO or device cannot
    // hang the open), never through a symbolic link, and checked on the descriptor itself. A file
    // opened for writing must have no other hard link, whose other name may lie outside the folder.
    // O_NONBLOCK is cleared again once the file proved regular. The descriptor, or -1 and problem.
    int OpenFile(std::string_view name, int flags, std::string& problem, unsigned mode = 0644) const;
    // The whole named file when it is a regular file of at most maxBytes.
    ReadResult Read(std::string_view name, std::size_t maxBytes) const;

    // A new file "<name>.tmp-<pid>-<random>", created exclusively (a file or link planted under the
    // name makes the creation fail, never a write elsewhere). The descriptor, or -1 and problem.
    int CreateTemporary(std::string_view name, std::string& temporaryName, std::string& problem,
                        unsigned mode = 0600) const;
    // Replaces the named file whole or not at all: a temporary file, flushed to disk, renamed over
    // it, then the folder flushed so the rename itself lasts.
    bool Replace(std::string_view name, std::string_view data, std::string& problem,
                 unsigned mode = 0600) const;
    // Renames within the folder and makes the rename last.
    bool Rename(std::string_view from, std::string_view to, std::string& problem) const;
    // Removes a file (a link is removed itself, not what it points to).
    bool Remove(std::string_view name) const;
    // Removes the temporary files of `name` left by writers that are no longer running.
    void RemoveStaleTemporaries(std::string_view name) const;
    void Sync() const;

private:
    Folder(int openDescriptor, std::filesystem::path openPath)
        : descriptor(openDescriptor), path(std::move(openPath)) {}

    int descriptor = -1;
    std::filesystem::path path;
};

// Writes all of data, going on after short writes; false with errno set on failure.
bool WriteAll(int descriptor, std::string_view data);

// The same for a file named by a path: its folder (followed when a link) and the file in it.
int OpenFile(const std::filesystem::path& path, int flags, std::string& problem, unsigned mode = 0644);
ReadResult ReadFile(const std::filesystem::path& path, std::size_t maxBytes);
bool ReplaceFile(const std::filesystem::path& path, std::string_view data, std::string& problem,
                 unsigned mode = 0600);

} // namespace Platform::Files
