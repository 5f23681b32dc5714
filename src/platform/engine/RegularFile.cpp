/*
 * Opens a path in non-blocking mode, proves on the open descriptor that it is a regular file, and
 * reads such a file whole up to a byte limit. Read builds on Open and takes two things from it:
 * the problem text, and errno, which tells a missing file from other failures. Paths that fail
 * after the open close the descriptor; on success Open leaves that to its caller.
 */
#include "platform/engine/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Runtime::RegularFile {

int Open(const std::filesystem::path& path, int flags, std::string& problem, unsigned mode) {
    problem.clear();
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        // Saved first, because building the text may change errno, and Read looks at it after the
        // return.
        const int error = errno;
        if (error == ELOOP && (flags & O_NOFOLLOW)) {
            problem = "is a symbolic link, which is not followed";
        } else if (error == ENXIO) {
            problem = "is not a regular file"; // a FIFO without a reader, or a device
        } else {
            problem = "cannot be opened (" + std::string(std::strerror(error)) + ")";
        }
        errno = error;
        return -1;
    }
    struct stat info {};
    // fstat asks about the descriptor, not the path, so the answer holds for the very file that
    // was opened even if the path is replaced meanwhile.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "is not a regular file";
        ::close(descriptor);
        // Zero keeps a leftover ENOENT from making Read report Missing.
        errno = 0;
        return -1;
    }
    const int status = ::fcntl(descriptor, F_GETFL);
    if (status >= 0) {
        ::fcntl(descriptor, F_SETFL, status & ~O_NONBLOCK);
    }
    return descriptor;
}

ReadResult Read(const std::filesystem::path& path, std::size_t maxBytes) {
    ReadResult result;
    const int descriptor = Open(path, O_RDONLY, result.Problem);
    if (descriptor < 0) {
        if (errno == ENOENT) {
            result.Status = ReadStatus::Missing;
        }
        return result;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        ::close(descriptor);
        result.Status = ReadStatus::TooLarge;
        result.Problem = "is larger than " + std::to_string(maxBytes) + " bytes";
        return result;
    }
    // Up to one byte past the limit, so that a file still growing is caught as well.
    const auto expected = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
    // The extra byte lets the end be seen without growing: with a limit of 100 and a 40 byte file
    // the buffer is 41, one read can fill 40 and the next returns 0.
    std::string text(std::min(expected, maxBytes) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) {
            if (size > maxBytes) {
                break;
            }
            // The size is at most maxBytes here, so the buffer does grow and the next read never
            // asks for 0 bytes, which would look like the end of the file.
            text.resize(std::min(text.size() * 2, maxBytes + 1));
        }
        const ssize_t read = ::read(descriptor, text.data() + size, text.size() - size);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            result.Problem = "cannot be read (" + std::string(std::strerror(errno)) + ")";
            ::close(descriptor);
            return result;
        }
        if (read == 0) {
            break;
        }
        size += static_cast<std::size_t>(read);
    }
    ::close(descriptor);
    if (size > maxBytes) {
        result.Status = ReadStatus::TooLarge;
        result.Problem = "is larger than " + std::to_string(maxBytes) + " bytes";
        return result;
    }
    text.resize(size);
    result.Status = ReadStatus::Read;
    result.Text = std::move(text);
    return result;
}

} // namespace Platform::Runtime::RegularFile
