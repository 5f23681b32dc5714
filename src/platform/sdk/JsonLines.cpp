#include "platform/sdk/JsonLines.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

std::string Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                out += "\\ufffd";
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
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
        default:
            if (c < 0x20 || c == 0x7F) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string Number(double value) {
    return std::isfinite(value) ? ToInvariantText(value) : Quote(ToInvariantText(value));
}

std::string Number(float value) {
    return std::isfinite(value) ? ToInvariantText(value) : Quote(ToInvariantText(value));
}

std::string Value(const PropertyValue& value) {
    return std::visit(
        [](const auto& item) -> std::string {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return Quote(item);
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                return Number(item);
            } else {
                return ToInvariantText(PropertyValue(item));
            }
        },
        value);
}

std::string Object(const Properties& properties) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : properties) {
        if (!first) {
            out += ", ";
        }
        first = false;
        out += Quote(key);
        out += ": ";
        out += Value(value);
    }
    out += '}';
    return out;
}

std::string UtcTimestamp(std::chrono::system_clock::time_point time) {
    const auto sinceEpoch = time.time_since_epoch();
    auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm parts{};
    ::gmtime_r(&whole, &parts);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(millis));
    return buffer;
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
    std::string record;
    record.reserve(line.size() + 1);
    record.append(line);
    record += '\n';
    std::lock_guard lock(mutex);
    if (descriptor < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < record.size()) {
        const ssize_t result = ::write(descriptor, record.data() + written, record.size() - written);
        if (result < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

} // namespace Platform::Sdk
