#include "platform/files/LineFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Platform::Files {

namespace {

std::uintmax_t SizeOf(int descriptor) {
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && info.st_size > 0 ? static_cast<std::uintmax_t>(info.st_size)
                                                               : 0;
}

} // namespace

LineFile::~LineFile() {
    Close();
}

bool LineFile::Open(const Folder& folder, std::string_view name, unsigned mode) {
    Close();
    descriptor = folder.OpenFile(name, O_RDWR | O_APPEND | O_CREAT, problem, mode);
    size = descriptor >= 0 ? SizeOf(descriptor) : 0;
    unfinished = false;
    return descriptor >= 0;
}

void LineFile::Close() {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

bool LineFile::Append(std::string_view line, int& error) {
    error = 0;
    if (descriptor < 0) {
        error = EBADF;
        return false;
    }
    // The line and its newline go out in one writev, without first copying them together; after an
    // append that could not be cut back, a newline first ends the fragment it left.
    char newline = '\n';
    iovec parts[3] = {{&newline, 1}, {const_cast<char*>(line.data()), line.size()}, {&newline, 1}};
    std::size_t next = unfinished ? 0 : 1;
    std::uintmax_t written = 0;
    while (next < 3) {
        const ssize_t result = ::writev(descriptor, parts + next, static_cast<int>(3 - next));
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            // Whatever of the line made it is cut off again, so the file stays as it was.
            error = result < 0 ? errno : ENOSPC;
            CutBack(written);
            return false;
        }
        // A short write (a full disk, a size limit): go on from the first byte that did not make it,
        // so that the next call reports why.
        auto count = static_cast<std::size_t>(result);
        written += count;
        size += count;
        while (next < 3 && count >= parts[next].iov_len) {
            count -= parts[next].iov_len;
            ++next;
        }
        if (next < 3) {
            parts[next].iov_base = static_cast<char*>(parts[next].iov_base) + count;
            parts[next].iov_len -= count;
        }
    }
    unfinished = false;
    return true;
}

void LineFile::CutBack(std::uintmax_t written) {
    if (written == 0) {
        return;
    }
    const std::uintmax_t now = SizeOf(descriptor);
    if (now < written || ::ftruncate(descriptor, static_cast<off_t>(now - written)) != 0) {
        unfinished = true;
        size = now;
        return;
    }
    size = now - written;
}

std::uintmax_t LineFile::DropTornTail() {
    if (descriptor < 0) {
        return 0;
    }
    const auto total = static_cast<off_t>(SizeOf(descriptor));
    char last = 0;
    if (total == 0 || ::pread(descriptor, &last, 1, total - 1) != 1 || last == '\n') {
        return 0;
    }
    // Every complete line ends in a newline, so whatever follows the last one was cut off mid-write.
    off_t keep = 0;
    bool found = false;
    char chunk[4096];
    for (off_t end = total; end > 0 && !found;) {
        const off_t begin =
            end > static_cast<off_t>(sizeof chunk) ? end - static_cast<off_t>(sizeof chunk) : 0;
        const ssize_t got = ::pread(descriptor, chunk, static_cast<std::size_t>(end - begin), begin);
        if (got <= 0) {
            return 0;
        }
        for (ssize_t i = got - 1; i >= 0; --i) {
            if (chunk[i] == '\n') {
                keep = begin + i + 1;
                found = true;
                break;
            }
        }
        end = begin;
    }
    if (::ftruncate(descriptor, keep) != 0) {
        return 0;
    }
    size = static_cast<std::uintmax_t>(keep);
    return static_cast<std::uintmax_t>(total - keep);
}

} // namespace Platform::Files
