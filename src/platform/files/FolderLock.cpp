/*
 * Tries once to take an exclusive flock on a lock file, ending in one of three states: held with
 * the descriptor kept open, busy with the holder's process id where readable, or neither with a
 * problem text.
 */
#include "platform/files/FolderLock.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace Platform::Files {

FolderLock::FolderLock(const Folder& folder, std::string_view name) {
    int file = folder.OpenFile(name, O_RDWR | O_CREAT, problem, 0644);
    if (file < 0 && errno != ENOENT && errno != EACCES && errno != EROFS && folder.Remove(name)) {
        // A link, FIFO or second name planted where the lock file goes: the name is ours, take it back.
        file = folder.OpenFile(name, O_RDWR | O_CREAT, problem, 0644);
    }
    if (file < 0) {
        return;
    }
    int locked = -1;
    do {
        locked = ::flock(file, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK) {
            busy = true;
            char text[24] = {};
            // The holder's text "4321\n" gives 4321, as parsing stops at the newline; an empty or
            // unparsable file leaves holder at 0.
            const ssize_t got = ::pread(file, text, sizeof text - 1, 0);
            if (got > 0) {
                std::from_chars(text, text + got, holder);
            }
        } else {
            problem = "cannot be locked";
        }
        ::close(file);
        return;
    }
    descriptor = file;
    // Written only once the lock is won, so a losing process cannot overwrite the holder's id. A
    // failed write is ignored: the lock holds without it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(descriptor, pid.data(), pid.size(), 0);
    }
}

FolderLock::~FolderLock() {
    if (descriptor >= 0) {
        ::close(descriptor); // releases the lock
    }
}

} // namespace Platform::Files
