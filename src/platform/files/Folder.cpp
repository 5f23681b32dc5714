/*
 * Reads, writes and replaces files by name relative to an open folder descriptor, so a folder that
 * is moved or swapped on disk after opening does not redirect later calls. Folder::Open or Sub
 * yields the descriptor, and the other methods pass plain names to the *at system calls.
 * Whole-file saves go through CreateTemporary, WriteAll, fsync and a rename, while Read takes a
 * file in up to a byte limit. Failures come back as a sentence fragment in `problem`, and several
 * callers also rely on errno, which is why it is saved and restored around clean-up. The free
 * functions at the end split a path into parent folder and name and use the same methods.
 */
#include "platform/files/Folder.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform::Files {

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// Repeats a system call that a signal interrupted before it did anything. Other failures return at
// once with errno as the call left it, so callers can read it directly afterwards.
template <class Call>
int Retrying(Call call) {
    int result = -1;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// Why a folder could not be opened. With O_NOFOLLOW a link fails as ELOOP, or as ENOTDIR next to
// O_DIRECTORY, so a link is told apart by looking at the name itself.
std::string FolderProblem(int error, bool noFollow, int at, const char* name) {
    // The fstatat below can change errno, so callers pass the saved error in and put it back into
    // errno after this returns.
    struct stat info {};
    if (noFollow && (error == ELOOP || error == ENOTDIR) &&
        ::fstatat(at, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
        return "is a symbolic link, which is not followed";
    }
    if (error == ENOTDIR) {
        return "is not a folder";
    }
    return "cannot be opened (" + Reason(error) + ")";
}

// A plain name: anything with a slash (or "..") could leave the folder.
bool IsPlainName(std::string_view name) {
    // An empty name is refused too, which also catches paths ending in a slash, because their
    // filename() is empty.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::string RandomSuffix() {
    std::random_device device;
    // Two 32-bit values at 8 hex digits each make 16 characters, plus the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%08x%08x", static_cast<unsigned>(device()),
                  static_cast<unsigned>(device()));
    return text;
}

} // namespace

// write() may take only part of the data, so the loop drops what was taken and continues with the
// rest. Empty data succeeds without a call. On false, errno is set, but part of the data may
// already be in the file.
bool WriteAll(int descriptor, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(descriptor, data.data(), data.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                // A write of 0 bytes sets no errno; without this the caller would report a stale,
                // unrelated error.
                errno = ENOSPC;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

Folder::~Folder() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

// The source is left with -1, so only one of the two objects closes the descriptor.
Folder::Folder(Folder&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)), path(std::move(other.path)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        descriptor = std::exchange(other.descriptor, -1);
        path = std::move(other.path);
    }
    return *this;
}

// On failure returns a folder that is not open, with the reason in `problem` and errno set;
// ReadFile depends on that errno to recognise a missing folder.
Folder Folder::Open(const std::filesystem::path& path, std::string& problem, bool followLink, bool create) {
    problem.clear();
    const std::filesystem::path where = path.empty() ? std::filesystem::path(".") : path;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    int descriptor = Retrying([&] { return ::open(where.c_str(), flags); });
    if (descriptor < 0 && errno == ENOENT && create) {
        std::error_code error;
        std::filesystem::create_directories(where, error);
        // The result of create_directories is not looked at; this second open decides, and its
        // errno is what gets reported.
        descriptor = Retrying([&] { return ::open(where.c_str(), flags); });
    }
    if (descriptor < 0) {
        const int error = errno;
        problem = FolderProblem(error, !followLink, AT_FDCWD, where.c_str());
        errno = error;
        return {};
    }
    // The folder keeps the path as given, so an empty path stays empty although "." was opened.
    return Folder(descriptor, path);
}

Folder Folder::Sub(std::string_view name, std::string& problem) const {
    problem.clear();
    const std::string plain(name);
    if (descriptor < 0 || !IsPlainName(name)) {
        problem = "cannot be opened (not a plain name in an open folder)";
        return {};
    }
    // EEXIST is accepted whatever the existing entry is. If it is a file or a link, the openat
    // below refuses it through O_DIRECTORY and O_NOFOLLOW.
    if (::mkdirat(descriptor, plain.c_str(), 0755) != 0 && errno != EEXIST) {
        problem = "cannot be made (" + Reason(errno) + ")";
        return {};
    }
    const int sub = Retrying(
        [&] { return ::openat(descriptor, plain.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (sub < 0) {
        const int error = errno;
        problem = FolderProblem(error, true, descriptor, plain.c_str());
        errno = error;
        return {};
    }
    return Folder(sub, path / plain);
}

// Returns a descriptor the caller must close, or -1. Opening comes first and the checks run on the
// opened descriptor, so the file checked is the file used even if the name is changed meanwhile.
// O_NONBLOCK keeps the open from hanging on a FIFO and is cleared again before returning.
int Folder::OpenFile(std::string_view name, int flags, std::string& problem, unsigned mode) const {
    problem.clear();
    if (descriptor < 0 || !IsPlainName(name)) {
        problem = "cannot be opened (not a plain name in an open folder)";
        errno = EINVAL;
        return -1;
    }
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    const bool truncate = (flags & O_TRUNC) != 0;
    // A file to write is never reached through a link, and only emptied once it proved to be ours.
    const int openFlags = (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC | (writing ? O_NOFOLLOW : 0);
    const std::string plain(name);
    const int file =
        Retrying([&] { return ::openat(descriptor, plain.c_str(), openFlags, static_cast<mode_t>(mode)); });
    if (file < 0) {
        const int error = errno;
        // Without O_NOFOLLOW, ELOOP means a chain of links too long to resolve, so it falls
        // through to the general message.
        if (error == ELOOP && (openFlags & O_NOFOLLOW)) {
            problem = "is a symbolic link, which is not followed";
        } else if (error == ENXIO) {
            problem = "is not a regular file"; // a FIFO without a reader, or a device
        } else {
            problem = "cannot be opened (" + Reason(error) + ")";
        }
        errno = error;
        return -1;
    }
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "is not a regular file";
        ::close(file);
        // No system error describes this refusal. Zero also keeps a leftover ENOENT from making
        // Read report the file as missing.
        errno = 0;
        return -1;
    }
    // Writing would change the contents seen under the other name as well.
    if (writing && info.st_nlink > 1) {
        problem = "has another hard link, which is not written to";
        ::close(file);
        errno = 0;
        return -1;
    }
    if (const int status = ::fcntl(file, F_GETFL); status >= 0) {
        ::fcntl(file, F_SETFL, status & ~O_NONBLOCK);
    }
    // Emptying waits until the checks above have passed, so a refused file keeps its contents.
    if (truncate && writing && ::ftruncate(file, 0) != 0) {
        const int error = errno;
        problem = "cannot be emptied (" + Reason(error) + ")";
        ::close(file);
        errno = error;
        return -1;
    }
    return file;
}

ReadResult Folder::Read(std::string_view name, std::size_t maxBytes) const {
    ReadResult result;
    const int file = OpenFile(name, O_RDONLY, result.Problem);
    if (file < 0) {
        if (errno == ENOENT) {
            result.Status = ReadStatus::Missing;
        }
        return result;
    }
    const auto tooLarge = [&] {
        result.Status = ReadStatus::TooLarge;
        result.Problem = "is larger than " + std::to_string(maxBytes) + " bytes";
    };
    struct stat info {};
    if (::fstat(file, &info) == 0 && static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        ::close(file);
        tooLarge();
        return result;
    }
    // Up to one byte past the limit, so that a file still growing is caught as well.
    const auto expected = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
    // The extra byte lets the last read see the end of the file without growing the buffer. With a
    // limit of 100 and a 40-byte file the buffer is 41: one read gets 40, the next gets 0 and ends
    // the loop.
    std::string text(std::min(expected, maxBytes) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) {
            if (size > maxBytes) {
                break;
            }
            // Reached when the file holds more than fstat reported. From 41 bytes with a limit of
            // 100 the buffer goes to 82, then 101; once all 101 are filled, the file is too large.
            text.resize(std::min(text.size() * 2, maxBytes + 1));
        }
        const ssize_t got = ::read(file, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            result.Problem = "cannot be read (" + Reason(errno) + ")";
            ::close(file);
            return result;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    ::close(file);
    if (size > maxBytes) {
        tooLarge();
        return result;
    }
    text.resize(size);
    result.Status = ReadStatus::Read;
    result.Text = std::move(text);
    return result;
}

// Creates a new file beside `name` and returns its descriptor, which the caller must close; the
// caller also renames or removes the file. O_EXCL guarantees that an existing file is never
// reused. The name format must stay in step with RemoveStaleTemporaries, which parses it.
int Folder::CreateTemporary(std::string_view name, std::string& temporaryName, std::string& problem,
                            unsigned mode) const {
    problem.clear();
    if (descriptor < 0 || !IsPlainName(name)) {
        problem = "cannot be opened (not a plain name in an open folder)";
        errno = EINVAL;
        return -1;
    }
    int error = EEXIST;
    // Only a name collision is worth another attempt with a fresh suffix; another error ends the
    // loop.
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        temporaryName = std::string(name) + ".tmp-" + std::to_string(::getpid()) + "-" + RandomSuffix();
        const int file = Retrying([&] {
            return ::openat(descriptor, temporaryName.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
        });
        if (file >= 0) {
            return file;
        }
        error = errno;
    }
    problem = "cannot be written (" + Reason(error) + ")";
    errno = error;
    return -1;
}

// The old contents stay under `name` until the rename, which swaps in the finished file in one
// step. Readers therefore see either the old or the new data, never a mix.
bool Folder::Replace(std::string_view name, std::string_view data, std::string& problem,
                     unsigned mode) const {
    std::string temporary;
    const int file = CreateTemporary(name, temporary, problem, mode);
    if (file < 0) {
        return false;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave `name`
    // pointing at an incomplete file.
    bool ok = WriteAll(file, data) && ::fsync(file) == 0;
    // Saved before close, which may overwrite errno. The value matters only when `ok` is false.
    int error = errno;
    if (::close(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::renameat(descriptor, temporary.c_str(), descriptor, std::string(name).c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlinkat(descriptor, temporary.c_str(), 0);
        problem = "cannot be written (" + Reason(error) + ")";
        errno = error;
        return false;
    }
    // Flushes the folder entry, since the file's own fsync does not cover the rename.
    Sync();
    return true;
}

// An existing file called `to` is replaced, as renameat does.
bool Folder::Rename(std::string_view from, std::string_view to, std::string& problem) const {
    problem.clear();
    if (descriptor < 0 || !IsPlainName(from) || !IsPlainName(to)) {
        problem = "cannot be renamed (not a plain name in an open folder)";
        return false;
    }
    if (::renameat(descriptor, std::string(from).c_str(), descriptor, std::string(to).c_str()) != 0) {
        problem = "cannot be renamed (" + Reason(errno) + ")";
        return false;
    }
    Sync();
    return true;
}

// Removes a link itself rather than its target, and fails on folders because no AT_REMOVEDIR is
// passed.
bool Folder::Remove(std::string_view name) const {
    return descriptor >= 0 && IsPlainName(name) && ::unlinkat(descriptor, std::string(name).c_str(), 0) == 0;
}

void Folder::RemoveStaleTemporaries(std::string_view name) const {
    if (descriptor < 0) {
        return;
    }
    // closedir closes the descriptor it was given, so the listing works on a duplicate. The
    // duplicate shares its read position with the original, hence the rewind before reading.
    const int listed = ::dup(descriptor);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        if (listed >= 0) {
            ::close(listed);
        }
        return;
    }
    ::rewinddir(entries);
    const std::string prefix = std::string(name) + ".tmp-";
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view file = entry->d_name;
        if (!file.starts_with(prefix)) {
            continue;
        }
        // <name>.tmp-<writer's pid>-<suffix>, as CreateTemporary names them.
        const std::string_view rest = file.substr(prefix.size());
        // For "812-0f3a" the writer is 812 and at least one character must follow the dash. Zero
        // and negative numbers are rejected because kill() would take them as process groups.
        pid_t writer = 0;
        const auto [afterPid, parsed] = std::from_chars(rest.data(), rest.data() + rest.size(), writer);
        if (parsed != std::errc{} || writer <= 0 || afterPid + 1 >= rest.data() + rest.size() ||
            *afterPid != '-') {
            continue;
        }
        // A writer still running (this process included, whose other stores may be saving) keeps its file.
        if (writer == ::getpid() || ::kill(writer, 0) == 0 || errno == EPERM) {
            continue;
        }
        ::unlinkat(descriptor, entry->d_name, 0);
    }
    ::closedir(entries);
}

void Folder::Sync() const {
    if (descriptor >= 0) {
        ::fsync(descriptor);
    }
}

namespace {

// A bare name such as "notes.txt" has no parent path and resolves to the current folder. Links are
// followed for the parent, unlike for a file opened to write.
Folder ParentOf(const std::filesystem::path& path, std::string& problem, bool create) {
    return Folder::Open(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."), problem,
                        true, create);
}

} // namespace

// The parent folders are made only when the flags ask for creation. The returned descriptor stays
// valid after the folder closes on return.
int OpenFile(const std::filesystem::path& path, int flags, std::string& problem, unsigned mode) {
    const Folder folder = ParentOf(path, problem, (flags & O_CREAT) != 0);
    if (!folder.IsOpen()) {
        return -1;
    }
    return folder.OpenFile(path.filename().string(), flags, problem, mode);
}

ReadResult ReadFile(const std::filesystem::path& path, std::size_t maxBytes) {
    ReadResult result;
    const Folder folder = ParentOf(path, result.Problem, false);
    if (!folder.IsOpen()) {
        // A missing parent folder counts as a missing file.
        if (errno == ENOENT) {
            result.Status = ReadStatus::Missing;
        }
        return result;
    }
    return folder.Read(path.filename().string(), maxBytes);
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view data, std::string& problem,
                 unsigned mode) {
    const Folder folder = ParentOf(path, problem, true);
    return folder.IsOpen() && folder.Replace(path.filename().string(), data, problem, mode);
}

} // namespace Platform::Files
