#include "platform/sdk/JsonLines.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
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

JsonLinesFile::JsonLinesFile(std::filesystem::path filePath) : path(std::move(filePath)) {
    std::error_code error;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
    }
    descriptor = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
        RepairTornTail();
    }
}

JsonLinesFile::~JsonLinesFile() {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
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

bool JsonLinesFile::Append(std::string_view line) {
    // The line and its newline go out in one writev, without first copying them together.
    char newline = '\n';
    iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {&newline, 1}};
    std::size_t next = 0;
    std::lock_guard lock(mutex);
    if (descriptor < 0) {
        return false;
    }
    while (next < 2) {
        const ssize_t result = ::writev(descriptor, parts + next, static_cast<int>(2 - next));
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A short write: go on from the first byte that did not make it.
        auto written = static_cast<std::size_t>(result);
        while (next < 2 && written >= parts[next].iov_len) {
            written -= parts[next].iov_len;
            ++next;
        }
        if (next < 2) {
            parts[next].iov_base = static_cast<char*>(parts[next].iov_base) + written;
            parts[next].iov_len -= written;
        }
    }
    return true;
}

} // namespace Platform::Sdk
