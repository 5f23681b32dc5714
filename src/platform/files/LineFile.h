#pragma once

#include "platform/files/Folder.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::Files {

// A file that lines are appended to, each line and its newline with one write straight to the file,
// so that a kill leaves whole lines and at most a torn last one. An append that fails (a full disk, a
// file-size limit) is cut back to the last whole line; when even that fails, the next append first
// ends the fragment with a newline. Not thread-safe: its owner locks.
class LineFile {
public:
    LineFile() = default;
    ~LineFile();
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;

    // Opens (or creates) the named file of the folder for appending; false and Problem() when it
    // cannot (see Folder::OpenFile). An open file is closed first.
    bool Open(const Folder& folder, std::string_view name, unsigned mode = 0644);
    void Close();

    bool IsOpen() const { return descriptor >= 0; }
    int Descriptor() const { return descriptor; }
    const std::string& Problem() const { return problem; }
    // The file's size as this writer knows it.
    std::uintmax_t Size() const { return size; }

    // Appends the line and a newline; false with the errno value in `error` when it failed.
    bool Append(std::string_view line, int& error);
    // Removes what follows the last newline (a line torn by a kill); the bytes removed.
    std::uintmax_t DropTornTail();

private:
    void CutBack(std::uintmax_t written);

    int descriptor = -1;
    std::string problem;
    std::uintmax_t size = 0;
    bool unfinished = false; // a failed append could not be cut back
};

} // namespace Platform::Files
