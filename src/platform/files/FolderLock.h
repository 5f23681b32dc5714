#pragma once

#include "platform/files/Folder.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace Platform::Files {

// One process at a time on a folder: an advisory lock (flock) on a lock file in it, held while this
// object lives and released by the kernel when the process ends, however it ends. The holder writes
// its process id into the file, so that the next one can say who holds it.
class FolderLock {
public:
    // Tries once, without waiting.
    FolderLock(const Folder& folder, std::string_view name);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool IsHeld() const { return descriptor >= 0; }
    // Another process holds the lock (as opposed to a lock file that cannot be made).
    bool IsBusy() const { return busy; }
    // With IsBusy(): the process id the holder wrote, 0 when it could not be read.
    pid_t Holder() const { return holder; }
    // Neither held nor busy: why (to follow the lock file's name).
    const std::string& Problem() const { return problem; }

private:
    int descriptor = -1;
    bool busy = false;
    pid_t holder = 0;
    std::string problem;
};

} // namespace Platform::Files
