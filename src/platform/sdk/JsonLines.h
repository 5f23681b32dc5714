#pragma once

#include "platform/files/Folder.h"
#include "platform/files/LineFile.h"
#include "platform/sdk/Properties.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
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

// An append-only JSON Lines file. An append that fails (a full disk, a file-size limit) is cut back
// to the last whole line and logged once; opening mends what a kill or an older failure left: a torn
// last line is dropped, and a line that the next event was glued onto keeps only that event. Past
// maxBytes the oldest whole lines are dropped (logged with their number), down to three quarters of
// it, so the file stays bounded without being rewritten at every append. Thread-safe.
class JsonLinesFile {
public:
    static constexpr std::uintmax_t DefaultMaxBytes = 8u << 20;

    // Creates the folder when missing. The folder and the file must not be symbolic links and the
    // file must be a regular file with no other hard link; if it cannot be opened, appends are
    // dropped (IsOpen() false, Problem() says why). `appended`, when set, is called after each line
    // that reached the file (with the file's lock held: it must not append), for a player whose
    // files need a further step to be kept.
    explicit JsonLinesFile(std::filesystem::path path, std::function<void()> appended = {},
                           std::uintmax_t maxBytes = DefaultMaxBytes);
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // Writes the line and its newline with one writev call, straight to the file (no user-space buffer).
    bool Append(std::string_view line);

    bool IsOpen() const { return file.IsOpen(); }
    const std::filesystem::path& Path() const { return path; }
    const std::string& Problem() const { return problem; }
    // Bytes of torn lines that opening removed.
    std::uintmax_t RepairedBytes() const { return repairedBytes; }

    // What is kept of one line (without its newline): the line when it is JSON or blank, else the
    // whole JSON object it ends with, else nothing. Time linear in the line's length.
    static std::optional<std::string_view> MendLine(std::string_view line);

private:
    void Repair();
    bool Rewrite(std::uintmax_t from, std::uintmax_t& kept);
    void Trim();

    std::filesystem::path path;
    std::function<void()> appended;
    std::string name;
    std::uintmax_t maxBytes;
    Files::Folder folder;
    Files::LineFile file;
    std::string problem;
    std::uintmax_t repairedBytes = 0;
    bool failing = false; // the last append failed (and that was logged)
    std::mutex mutex;
};

} // namespace Platform::Sdk
