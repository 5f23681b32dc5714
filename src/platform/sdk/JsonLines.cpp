/*
 * Turns property values, texts and times into JSON, and keeps a file of one JSON text per line
 * readable after interrupted writes. The Append writers add to the caller's string and build on
 * each other, from object to key and value; the string-returning forms wrap them. Opening a file
 * checks all of its lines and, when one is damaged, copies the good ones to a temporary file that
 * replaces it by a rename. Appends run under a mutex and use the same rewrite to drop the oldest
 * lines once the file passes its size limit.
 */
#include "platform/sdk/JsonLines.h"

#include "platform/engine/JsonCheck.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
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
    // Bounds for the second byte only, narrowed below for some leads; later bytes may be anything
    // from 0x80 to 0xBF.
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only encode ASCII in two bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte below 0xA0 would be an overlong form, and after 0xED one above
        // 0x9F would be a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0 a second byte below 0x90 would be overlong, and after 0xF4 one above 0x8F
        // would pass U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed; the loop below may then read
    // without a bounds check.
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

// The value must be below 100. Returns the position after the two digits, so that calls can be
// chained.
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
        // JSON has no number for NaN or the infinities, so they are written as quoted text.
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
                // Written without quotes, so the invariant text of the remaining types has to be
                // valid JSON by itself.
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
    // Rounds down rather than toward zero, so the time of day is never negative. One second before
    // the epoch gives the previous day and second 86399, which is 1969-12-31T23:59:59.000Z.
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
    // Two digit pairs cover only four-digit years: 2024 is written as 20 and 24. Other years need
    // a sign or a fifth digit.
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
    // Second 45296 of the day gives 12, then 754 % 60 = 34, then 56: 12:34:56.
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
    // AppendNumber is overloaded, and the explicit template argument selects which overload is
    // meant.
    return Built<double>(&AppendNumber, value);
}

std::string Number(float value) {
    return Built<float>(&AppendNumber, value);
}

std::string Value(const PropertyValue& value) {
    // Named explicitly because the argument alone would deduce a value type, which does not match
    // the writer's reference parameter.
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

// A line longer than this is dropped by the repair rather than held in memory.
constexpr std::size_t MaxHeldLineBytes = 4u << 20;
constexpr std::size_t ReadChunkBytes = 64 * 1024;

bool IsBlank(std::string_view line) {
    // An empty line counts as blank too.
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

bool IsJson(std::string_view text) {
    return Runtime::IsJsonText(text);
}

// Where the object that ends the line starts, found by one walk back from its closing brace (quotes
// preceded by an odd number of backslashes are inside a text); npos when the line does not end in
// a brace or the walk finds no start. Only a candidate: the caller checks that it is JSON.
std::size_t StartOfLastObject(std::string_view line) {
    const auto last = line.find_last_not_of(" \t\r");
    if (last == std::string_view::npos || line[last] != '}') {
        return std::string_view::npos;
    }
    std::size_t depth = 0;
    bool inText = false;
    // Goes from the last brace down to index 0; testing before the decrement keeps the unsigned
    // index from wrapping.
    for (std::size_t i = last + 1; i-- > 0;) {
        const char c = line[i];
        if (c == '"') {
            std::size_t backslashes = 0;
            while (backslashes < i && line[i - 1 - backslashes] == '\\') {
                ++backslashes;
            }
            // One backslash before a quote escapes it, while two are an escaped backslash followed
            // by a real quote.
            if (backslashes % 2 == 0) {
                inText = !inText;
            }
            // Steps over the backslashes already counted.
            i -= backslashes;
            continue;
        }
        if (inText) {
            continue;
        }
        if (c == '}' || c == ']') {
            // The walk begins on a closing brace and returns as soon as the depth is back at 0, so
            // the decrement below never starts from 0.
            ++depth;
        } else if ((c == '{' || c == '[') && --depth == 0) {
            return c == '{' ? i : std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

// The lines of a file from an offset on, read a chunk at a time.
class LineReader {
public:
    // The descriptor is borrowed and not closed here. Reads use pread at the reader's own offset,
    // so the file position does not move.
    LineReader(int descriptor, off_t from) : descriptor(descriptor), offset(from) {}

    // The next line without its newline; false at the end or on a read error (Failed()).
    // `ended` is false for a last line without a newline; an overlong line comes back empty.
    bool Next(std::string_view& line, bool& ended, bool& overlong) {
        for (;;) {
            const auto newline = buffer.find('\n', scanned);
            if (newline != std::string::npos) {
                // The view points into the buffer and is valid only until the next call, which may
                // erase or grow it.
                line = std::string_view(buffer).substr(start, newline - start);
                start = scanned = newline + 1;
                ended = true;
                return Deliver(line, overlong);
            }
            // Everything held has been searched, so after the next read only the new bytes are
            // looked at and a long line is not rescanned for each chunk.
            scanned = buffer.size();
            if (atEnd) {
                // While skipping, an empty buffer still stands for an overlong last line, which
                // has to be reported before the end.
                if (start == buffer.size() && !skipping) {
                    return false;
                }
                line = std::string_view(buffer).substr(start);
                start = scanned = buffer.size();
                ended = false;
                return Deliver(line, overlong);
            }
            // Moves the unfinished line to the front and frees the delivered ones; both indexes
            // shift with it.
            buffer.erase(0, start);
            scanned -= start;
            start = 0;
            // Tested before each read, so a line can exceed the limit by part of a chunk and still
            // come back whole. Past that, its bytes are thrown away until a newline is found.
            if (buffer.size() > MaxHeldLineBytes) {
                skipping = true;
                buffer.clear();
                scanned = 0;
            }
            const std::size_t held = buffer.size();
            buffer.resize(held + ReadChunkBytes);
            ssize_t got = 0;
            do {
                got = ::pread(descriptor, buffer.data() + held, ReadChunkBytes, offset);
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                failed = true;
                return false;
            }
            buffer.resize(held + static_cast<std::size_t>(got));
            offset += got;
            // Only a read of zero bytes is the end; a short read just leads to another one.
            atEnd = got == 0;
        }
    }

    bool Failed() const { return failed; }

private:
    bool Deliver(std::string_view& line, bool& overlong) {
        overlong = skipping;
        // Cleared with the delivery so that the line after an overlong one is read normally.
        skipping = false;
        if (overlong) {
            line = {};
        }
        return true;
    }

    int descriptor;
    off_t offset;
    std::string buffer;
    std::size_t start = 0;
    std::size_t scanned = 0;
    bool atEnd = false;
    bool skipping = false;
    bool failed = false;
};

// Newlines in [0, end) of the file.
std::uintmax_t CountLines(int descriptor, std::uintmax_t end) {
    std::string chunk(ReadChunkBytes, '\0');
    std::uintmax_t lines = 0;
    for (std::uintmax_t at = 0; at < end;) {
        const auto want = static_cast<std::size_t>(std::min<std::uintmax_t>(chunk.size(), end - at));
        const ssize_t got = ::pread(descriptor, chunk.data(), want, static_cast<off_t>(at));
        // A read error ends the count early; the result is used only for a log message.
        if (got <= 0) {
            break;
        }
        lines += static_cast<std::uintmax_t>(std::count(chunk.data(), chunk.data() + got, '\n'));
        at += static_cast<std::uintmax_t>(got);
    }
    return lines;
}

// The offset just past the first newline at or after `at` (the start of the next whole line).
std::uintmax_t NextLineStart(int descriptor, std::uintmax_t at, std::uintmax_t end) {
    std::string chunk(ReadChunkBytes, '\0');
    while (at < end) {
        const ssize_t got = ::pread(descriptor, chunk.data(), chunk.size(), static_cast<off_t>(at));
        if (got <= 0) {
            break;
        }
        if (const void* newline = std::memchr(chunk.data(), '\n', static_cast<std::size_t>(got))) {
            // In "ab\ncd\n" a search from 1 finds the newline at 2 and returns 3.
            return at + static_cast<std::uintmax_t>(static_cast<const char*>(newline) - chunk.data()) + 1;
        }
        at += static_cast<std::uintmax_t>(got);
    }
    return end;
}

} // namespace

// Returns the part of the line to keep, as a view into the argument, or nothing when the line is
// to be dropped. A result of the same length means the line was whole.
std::optional<std::string_view> JsonLinesFile::MendLine(std::string_view line) {
    if (IsBlank(line) || IsJson(line)) {
        return line;
    }
    // A write cut short left the start of an event, and the next event was glued onto it.
    const auto start = StartOfLastObject(line);
    // A start of 0 would mean the same text that has just failed the check. For {"ev{"a": 1} the
    // start is 4 and {"a": 1} is kept.
    if (start != std::string_view::npos && start > 0) {
        const auto rest = line.substr(start);
        if (IsJson(rest)) {
            return rest;
        }
    }
    return std::nullopt;
}

JsonLinesFile::JsonLinesFile(std::filesystem::path filePath, std::function<void()> appendedHook,
                             std::uintmax_t maxBytes)
    : path(std::move(filePath)), appended(std::move(appendedHook)), name(path.filename().string()),
      maxBytes(maxBytes) {
    std::string folderProblem;
    // The folder is made when missing, and not followed when a link stands in its place.
    folder = Files::Folder::Open(path.has_parent_path() ? path.parent_path() : std::filesystem::path("."),
                                 folderProblem, false, true);
    if (!folder.IsOpen()) {
        // Worded to continue a sentence that begins with "it", as the caller's warning does.
        problem = "is in a folder that " + folderProblem;
        return;
    }
    folder.RemoveStaleTemporaries(name);
    if (!file.Open(folder, name)) {
        problem = file.Problem();
        return;
    }
    Repair();
}

void JsonLinesFile::Repair() {
    const std::uintmax_t size = file.Size();
    if (size == 0) {
        return;
    }
    // Most files are whole: one read through, nothing written.
    LineReader reader(file.Descriptor(), 0);
    std::string_view line;
    bool ended = false, overlong = false, mend = false;
    // Stops at the first damaged line, since one is enough to need a rewrite, or at a last line
    // without a newline.
    while (!mend && reader.Next(line, ended, overlong) && ended) {
        const auto kept = overlong ? std::nullopt : MendLine(line);
        mend = !kept || kept->size() != line.size();
    }
    // A file that cannot be read through is left as it is, because what it holds is not known.
    if (reader.Failed()) {
        return;
    }
    std::uintmax_t kept = 0;
    // The rewrite also leaves out an unfinished last line. A file holding only {"ev{"a": 1} and
    // its newline shrinks from 13 bytes to 9, so 4 are reported.
    if (mend && Rewrite(0, kept)) {
        repairedBytes = size - kept;
    } else {
        // Reached when the lines are whole or the rewrite failed; then just the unfinished end is
        // cut off.
        repairedBytes = file.DropTornTail();
    }
    if (file.Size() > maxBytes) {
        Trim();
    }
}

// Copies the lines from an offset on, mended, into a new file that takes the old one's place. On
// failure the old file stays untouched; keptBytes has a meaning only when the result is true.
bool JsonLinesFile::Rewrite(std::uintmax_t from, std::uintmax_t& keptBytes) {
    struct stat info {};
    if (::fstat(file.Descriptor(), &info) != 0) {
        return false;
    }
    std::string temporary, why;
    // Takes over the permission bits of the file being replaced.
    const int out = folder.CreateTemporary(name, temporary, why, info.st_mode & 0777);
    if (out < 0) {
        return false;
    }
    LineReader reader(file.Descriptor(), static_cast<off_t>(from));
    std::string_view line;
    bool ended = false, overlong = false, ok = true;
    std::string kept;
    keptBytes = 0;
    while (ok && reader.Next(line, ended, overlong) && ended) {
        const auto mended = overlong ? std::nullopt : MendLine(line);
        if (mended) {
            kept.append(mended->data(), mended->size());
            kept += '\n';
        }
        // Written out in portions, so memory use does not grow with the size of the file.
        if (kept.size() >= ReadChunkBytes) {
            ok = Files::WriteAll(out, kept);
            keptBytes += kept.size();
            kept.clear();
        }
    }
    keptBytes += kept.size();
    // Synced before the rename, so that a crash cannot leave the name pointing at a file whose
    // contents never reached the disk.
    ok = ok && !reader.Failed() && Files::WriteAll(out, kept) && ::fsync(out) == 0;
    // The close comes first in the condition so that it runs even after an earlier failure.
    ok = ::close(out) == 0 && ok;
    // After the rename the open descriptor still refers to the replaced file, so the file has to
    // be opened again by name or later appends would be lost with the old one.
    if (!ok || !folder.Rename(temporary, name, why)) {
        folder.Remove(temporary);
        return false;
    }
    // This player holds the data folder, so nobody appends to the replaced file meanwhile.
    if (!file.Open(folder, name)) {
        // The replacement has already happened, so the result is still true.
        problem = file.Problem();
    }
    return true;
}

void JsonLinesFile::Trim() {
    const std::uintmax_t size = file.Size();
    // Trimming to three quarters leaves room for many appends before the next rewrite.
    const std::uintmax_t target = maxBytes / 4 * 3;
    // Starts one byte early so that a line beginning exactly at the cut is kept. With a limit of
    // 1000 and a size of 1040 the search starts at 289; a newline there gives 290 and keeps 750
    // bytes.
    const std::uintmax_t from = NextLineStart(file.Descriptor(), size > target ? size - target - 1 : 0, size);
    // Counted before the rewrite, which removes these lines from the file.
    const std::uintmax_t dropped = CountLines(file.Descriptor(), from);
    std::uintmax_t kept = 0;
    if (!Rewrite(from, kept)) {
        // Left to grow rather than retried at every append.
        maxBytes = std::numeric_limits<std::uintmax_t>::max();
        Runtime::Log::Warning("Cannot trim " + path.string() + " to " + std::to_string(target) + " bytes");
        return;
    }
    Runtime::Log::Info("Dropped the " + std::to_string(dropped) + " oldest lines of " + path.string() +
                       " to keep it under " + std::to_string(maxBytes) + " bytes");
}

bool JsonLinesFile::Append(std::string_view line) {
    std::lock_guard lock(mutex);
    if (!file.IsOpen()) {
        return false;
    }
    int error = 0;
    if (!file.Append(line, error)) {
        // Warns once per run of failures; the next successful append clears the flag, so a later
        // failure is logged again.
        if (!failing) {
            failing = true;
            Runtime::Log::Warning("Cannot append to " + path.string() + " (" + std::strerror(error) +
                                  "); its events are dropped until it can");
        }
        return false;
    }
    failing = false;
    if (file.Size() > maxBytes) {
        Trim();
    }
    if (appended) {
        // Runs with the mutex held, so the hook must not append to this same file.
        appended();
    }
    return true;
}

} // namespace Platform::Sdk
