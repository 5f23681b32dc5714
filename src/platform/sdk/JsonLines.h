#pragma once

#include "platform/sdk/Properties.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace Platform::Sdk {

// Small JSON writing helpers for the event lines; numbers use the invariant shortest form.
namespace Json {
// A JSON string literal, quotes included; bytes that are not UTF-8 become U+FFFD so the line stays valid.
std::string Quote(std::string_view text);
// A JSON number, or the quoted "NaN"/"Infinity"/"-Infinity", which JSON has no number for.
std::string Number(double value);
std::string Number(float value);
std::string Value(const PropertyValue& value);
// {"key": value, ...} in enumeration order.
std::string Object(const Properties& properties);
// "2026-12-22T19:30:05.123Z"
std::string UtcTimestamp(std::chrono::system_clock::time_point time);

// The same texts appended to out, so a whole line is built in one string.
void AppendQuoted(std::string& out, std::string_view text);
void AppendNumber(std::string& out, double value);
void AppendNumber(std::string& out, float value);
void AppendValue(std::string& out, const PropertyValue& value);
void AppendObject(std::string& out, const Properties& properties);
void AppendUtcTimestamp(std::string& out, std::chrono::system_clock::time_point time);
} // namespace Json

// An append-only JSON Lines file that a kill can tear at most in its last line, and that mends such a
// line when it is opened again. Thread-safe.
class JsonLinesFile {
public:
    // Creates the folder when missing. If the file cannot be opened, appends are dropped (IsOpen() false).
    explicit JsonLinesFile(std::filesystem::path path);
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Writes the line and its newline with one writev call, straight to the file (no user-space buffer).
    bool Append(std::string_view line);

    bool IsOpen() const { return descriptor >= 0; }
    const std::filesystem::path& Path() const { return path; }
    // Bytes of a torn last line that opening removed.
    std::uintmax_t RepairedBytes() const { return repairedBytes; }

private:
    void RepairTornTail();

    std::filesystem::path path;
    int descriptor = -1;
    std::uintmax_t repairedBytes = 0;
    std::mutex mutex;
};

} // namespace Platform::Sdk
