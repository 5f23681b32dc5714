#include "platform/sdk/JsonLines.h"

#include "platform/engine/JsonDepth.h"
#include "platform/engine/Log.h"
#include "platform/engine/RegularFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Platform::Sdk {

namespace Json {

namespace {

// Length of the well-formed UTF-8 sequence at text[i], or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        const unsigned char min = k == 1 ? low : 0x80, max = k == 1 ? high : 0xBF;
        if (next < min || next > max) {
            return 0;
        }
    }
    return length;
}

// Bytes copied as they are: printable ASCII other than the quote and the backslash.
constexpr bool IsPlain(unsigned char c) {
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
}

void AppendEscaped(std::string& out, unsigned char c) {
    switch (c) {
    case '"':
        out += "\\\"";
        break;
    case '\\':
        out += "\\\\";
        break;
    case '\n':
        out += "\\n";
        break;
    case '\r':
        out += "\\r";
        break;
    case '\t':
        out += "\\t";
        break;
    default: {
        static const char hex[] = "0123456789abcdef";
        const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
        out.append(escape, sizeof escape);
    }
    }
}

char* TwoDigits(char* at, unsigned value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
    return at + 2;
}

} // namespace

void AppendQuoted(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        // Most texts are plain names: copy each run of plain bytes in one go.
        std::size_t end = i;
        while (end < size && IsPlain(static_cast<unsigned char>(text[end]))) {
            ++end;
        }
        out.append(text.data() + i, end - i);
        if (end == size) {
            break;
        }
        i = end;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text.data() + i, length);
                i += length;
            }
        } else {
            AppendEscaped(out, c);
            ++i;
        }
    }
    out += '"';
}

void AppendNumber(std::string& out, double value) {
    if (std::isfinite(value)) {
        AppendInvariantText(out, value);
    } else {
        AppendQuoted(out, ToInvariantText(value));
    }
}

void AppendNumber(std::string& out, float value) {
    if (std::isfinite(value)) {
        AppendInvariantText(out, value);
    } else {
        AppendQuoted(out, ToInvariantText(value));
    }
}

void AppendValue(std::string& out, const PropertyValue& value) {
    std::visit(
        [&out](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::string>) {
                AppendQuoted(out, item);
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                AppendNumber(out, item);
            } else {
                AppendInvariantText(out, PropertyValue(item));
            }
        },
        value);
}

void AppendObject(std::string& out, const Properties& properties) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : properties) {
        if (!first) {
            out += ", ";
        }
        first = false;
        AppendQuoted(out, key);
        out += ": ";
        AppendValue(out, value);
    }
    out += '}';
}

void AppendUtcTimestamp(std::string& out, std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = time.time_since_epoch();
    const auto day = floor<days>(sinceEpoch);
    const year_month_day date{sys_days(day)};
    const int year = static_cast<int>(date.year());
    // Calendar arithmetic and digit pairs instead of gmtime_r and snprintf, which cost more than the
    // rest of the line.
    const auto millisOfDay = duration_cast<milliseconds>(sinceEpoch - day).count();
    const auto secondOfDay = static_cast<unsigned>(millisOfDay / 1000);
    const auto millis = static_cast<unsigned>(millisOfDay % 1000);
    char buffer[40];
    char* at = buffer;
    if (year >= 0 && year <= 9999) {
        at = TwoDigits(at, static_cast<unsigned>(year) / 100);
        at = TwoDigits(at, static_cast<unsigned>(year) % 100);
    } else {
        at += std::snprintf(at, 16, "%04d", year);
    }
    *at++ = '-';
    at = TwoDigits(at, static_cast<unsigned>(date.month()));
    *at++ = '-';
    at = TwoDigits(at, static_cast<unsigned>(date.day()));
    *at++ = 'T';
    at = TwoDigits(at, secondOfDay / 3600);
    *at++ = ':';
    at = TwoDigits(at, secondOfDay / 60 % 60);
    *at++ = ':';
    at = TwoDigits(at, secondOfDay % 60);
    *at++ = '.';
    *at++ = static_cast<char>('0' + millis / 100);
    at = TwoDigits(at, millis % 100);
    *at++ = 'Z';
    out.append(buffer, static_cast<std::size_t>(at - buffer));
}

namespace {
// The string form of an Append* writer.
template <class Value>
std::string Built(void (*append)(std::string&, Value), Value value) {
    std::string out;
    append(out, value);
    return out;
}
} // namespace

std::string Quote(std::string_view text) {
    return Built(&AppendQuoted, text);
}

std::string Number(double value) {
    return Built<double>(&AppendNumber, value);
}

std::string Number(float value) {
    return Built<float>(&AppendNumber, value);
}

std::string Value(const PropertyValue& value) {
    return Built<const PropertyValue&>(&AppendValue, value);
}

std::string Object(const Properties& properties) {
    return Built<const Properties&>(&AppendObject, properties);
}

std::string UtcTimestamp(std::chrono::system_clock::time_point time) {
    return Built(&AppendUtcTimestamp, time);
}

} // namespace Json

namespace {

constexpr int AppendFlags = O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW;
// A line longer than this is dropped by the repair rather than held in memory.
constexpr std::size_t MaxHeldLineBytes = 4u << 20;
// The glued event starts at one of the last braces of a line; a line that needs more tries is dropped.
constexpr int MaxMendAttempts = 64;
constexpr std::size_t ReadChunkBytes = 64 * 1024;

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

bool IsJson(std::string_view text) {
    return Runtime::IsWithinJsonDepth(text) && nlohmann::json::accept(text.begin(), text.end());
}

bool WriteAll(int descriptor, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(descriptor, data.data(), data.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The lines of a file from its start, read a chunk at a time.
class LineReader {
public:
    explicit LineReader(int descriptor) : descriptor(descriptor) {}

    // The next line without its newline; false at the end or on a read error (Failed()).
    // `ended` is false for a last line without a newline; an overlong line comes back empty.
    bool Next(std::string_view& line, bool& ended, bool& overlong) {
        for (;;) {
            const auto newline = buffer.find('\n', scanned);
            if (newline != std::string::npos) {
                line = std::string_view(buffer).substr(start, newline - start);
                start = scanned = newline + 1;
                ended = true;
                return Deliver(line, overlong);
            }
            scanned = buffer.size();
            if (atEnd) {
                if (start == buffer.size() && !skipping) {
                    return false;
                }
                line = std::string_view(buffer).substr(start);
                start = scanned = buffer.size();
                ended = false;
                return Deliver(line, overlong);
            }
            buffer.erase(0, start);
            scanned -= start;
            start = 0;
            if (buffer.size() > MaxHeldLineBytes) {
                skipping = true;
                buffer.clear();
                scanned = 0;
            }
            const std::size_t held = buffer.size();
            buffer.resize(held + ReadChunkBytes);
            ssize_t read = 0;
            do {
                read = ::pread(descriptor, buffer.data() + held, ReadChunkBytes, offset);
            } while (read < 0 && errno == EINTR);
            if (read < 0) {
                failed = true;
                return false;
            }
            buffer.resize(held + static_cast<std::size_t>(read));
            offset += read;
            atEnd = read == 0;
        }
    }

    bool Failed() const { return failed; }

private:
    bool Deliver(std::string_view& line, bool& overlong) {
        overlong = skipping;
        skipping = false;
        if (overlong) {
            line = {};
        }
        return true;
    }

    int descriptor;
    off_t offset = 0;
    std::string buffer;
    std::size_t start = 0;
    std::size_t scanned = 0;
    bool atEnd = false;
    bool skipping = false;
    bool failed = false;
};

} // namespace

std::optional<std::string_view> JsonLinesFile::MendLine(std::string_view line) {
    if (IsBlank(line) || IsJson(line)) {
        return line;
    }
    // A write cut short left the start of an event, and the next event was glued onto it.
    int attempts = 0;
    for (auto at = line.rfind('{'); at != std::string_view::npos && at > 0 && attempts < MaxMendAttempts;
         at = line.rfind('{', at - 1), ++attempts) {
        const auto rest = line.substr(at);
        if (IsJson(rest)) {
            return rest;
        }
    }
    return std::nullopt;
}

JsonLinesFile::JsonLinesFile(std::filesystem::path filePath, std::function<void()> appendedHook)
    : path(std::move(filePath)), appended(std::move(appendedHook)) {
    std::error_code error;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
    }
    descriptor = Runtime::RegularFile::Open(path, AppendFlags, problem);
    if (descriptor >= 0) {
        Repair();
    }
}

JsonLinesFile::~JsonLinesFile() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

void JsonLinesFile::Repair() {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || info.st_size == 0) {
        return;
    }
    // Most files are whole: one read through, nothing written.
    LineReader reader(descriptor);
    std::string_view line;
    bool ended = false, overlong = false, mend = false;
    while (!mend && reader.Next(line, ended, overlong) && ended) {
        const auto kept = overlong ? std::nullopt : MendLine(line);
        mend = !kept || kept->size() != line.size();
    }
    if (reader.Failed()) {
        return;
    }
    if (mend && Rewrite()) {
        return;
    }
    RepairTornTail();
}

bool JsonLinesFile::Rewrite() {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return false;
    }
    auto temporary = path;
    temporary += ".mending";
    std::string why;
    const int out = Runtime::RegularFile::Open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, why,
                                               info.st_mode & 0777);
    if (out < 0) {
        return false;
    }
    LineReader reader(descriptor);
    std::string_view line;
    bool ended = false, overlong = false, ok = true;
    std::string kept;
    std::uintmax_t keptBytes = 0;
    while (ok && reader.Next(line, ended, overlong) && ended) {
        const auto mended = overlong ? std::nullopt : MendLine(line);
        if (mended) {
            kept.append(mended->data(), mended->size());
            kept += '\n';
        }
        if (kept.size() >= ReadChunkBytes) {
            ok = WriteAll(out, kept);
            keptBytes += kept.size();
            kept.clear();
        }
    }
    keptBytes += kept.size();
    ok = ok && !reader.Failed() && WriteAll(out, kept) && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    ::close(descriptor);
    descriptor = Runtime::RegularFile::Open(path, AppendFlags, problem);
    repairedBytes = static_cast<std::uintmax_t>(info.st_size) - keptBytes;
    return true;
}

void JsonLinesFile::RepairTornTail() {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || info.st_size == 0) {
        return;
    }
    const off_t size = info.st_size;
    char last = 0;
    if (::pread(descriptor, &last, 1, size - 1) != 1 || last == '\n') {
        return;
    }
    // Every complete line ends in a newline, so whatever follows the last one was cut off mid-write.
    off_t keep = 0;
    char chunk[4096];
    for (off_t end = size; end > 0 && keep == 0;) {
        const off_t begin =
            end > static_cast<off_t>(sizeof chunk) ? end - static_cast<off_t>(sizeof chunk) : 0;
        const ssize_t read = ::pread(descriptor, chunk, static_cast<std::size_t>(end - begin), begin);
        if (read <= 0) {
            return;
        }
        for (ssize_t i = read - 1; i >= 0; --i) {
            if (chunk[i] == '\n') {
                keep = begin + i + 1;
                break;
            }
        }
        end = begin;
    }
    if (::ftruncate(descriptor, keep) == 0) {
        repairedBytes = static_cast<std::uintmax_t>(size - keep);
    }
}

void JsonLinesFile::CutBack(std::size_t written, int error) {
    if (!failing) {
        failing = true;
        Runtime::Log::Warning("Cannot append to " + path.string() + " (" + std::strerror(error) +
                              "); its events are dropped until it can");
    }
    struct stat info {};
    if (written == 0) {
        return;
    }
    if (::fstat(descriptor, &info) != 0 || static_cast<std::uintmax_t>(info.st_size) < written ||
        ::ftruncate(descriptor, info.st_size - static_cast<off_t>(written)) != 0) {
        unfinished = true;
    }
}

bool JsonLinesFile::Append(std::string_view line) {
    // The line and its newline go out in one writev, without first copying them together; after an
    // append that could not be cut back, a newline first ends the fragment it left.
    char newline = '\n';
    iovec parts[3] = {{&newline, 1}, {const_cast<char*>(line.data()), line.size()}, {&newline, 1}};
    std::lock_guard lock(mutex);
    if (descriptor < 0) {
        return false;
    }
    std::size_t next = unfinished ? 0 : 1;
    std::size_t written = 0;
    while (next < 3) {
        const ssize_t result = ::writev(descriptor, parts + next, static_cast<int>(3 - next));
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            // Whatever of the line made it is cut off again, so the file stays as it was.
            CutBack(written, result < 0 ? errno : ENOSPC);
            return false;
        }
        // A short write: go on from the first byte that did not make it.
        auto count = static_cast<std::size_t>(result);
        written += count;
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
    failing = false;
    if (appended) {
        appended();
    }
    return true;
}

} // namespace Platform::Sdk
