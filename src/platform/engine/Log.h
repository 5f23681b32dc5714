#pragma once

#include "platform/files/Folder.h"
#include "platform/files/LineFile.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Runtime {

enum class LogLevel { Info, Warning, Error };

// "Info", "Warning", "Error".
std::string_view LogLevelName(LogLevel level);

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

// Writes "Info: message" (or Warning:/Error:) lines to stderr.
class StderrLogSink final : public ILogSink {
public:
    void Write(LogLevel level, std::string_view message) override;
};

// Appends "Info: message" lines to a file, each with one write. Only a regular file is opened, and
// a symbolic link in its place is not followed, so the log cannot be sent to another file. A line
// torn by a kill or a full disk is cut off when the file is opened and after a failed write; once
// the file reaches maxBytes it becomes "<file>.1" (replacing the one before) and a new file starts.
class FileLogSink final : public ILogSink {
public:
    static constexpr std::uintmax_t DefaultMaxBytes = 1u << 20;

    explicit FileLogSink(const std::string& path, std::uintmax_t maxBytes = DefaultMaxBytes);
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;
    bool IsOpen() const { return file.IsOpen(); }
    // Why the file could not be opened, to follow its name ("is a symbolic link, ...").
    const std::string& Problem() const { return problem; }
    void Write(LogLevel level, std::string_view message) override;

private:
    void Rotate();

    Files::Folder folder;
    std::string name;
    std::uintmax_t maxBytes;
    Files::LineFile file;
    std::string problem;
    std::mutex mutex;
};

struct LogEntry {
    LogLevel Level;
    std::string Message;
};

// Keeps every line in memory; tests assert on it.
class CapturingLogSink final : public ILogSink {
public:
    void Write(LogLevel level, std::string_view message) override;
    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Messages(LogLevel level) const;
    // Number of lines of that level whose text contains the fragment.
    int Count(LogLevel level, std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const { return Count(level, fragment) > 0; }
    bool ContainsAny(std::string_view fragment) const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
};

// The engine log. Thread-safe; every sink sees every line. Starts with one StderrLogSink.
// Control characters never reach a sink as they are: outside text (a key, a sender, a file name)
// could otherwise forge lines of its own or drive the terminal. Write and its shorthands escape
// every one, line breaks included; WriteLines keeps the line breaks and tabs of a text laid out in
// lines on purpose, whose outside parts then go through Escape. The stderr and file sinks start
// every line with the level ("Info: "), the continuation lines of such a text too, unless the
// message begins with its own level ("[INFO] ...").
class Log {
public:
    // Control characters (C0, DEL and C1), bytes that are not well-formed UTF-8 and the characters of
    // `alsoEscape` as \xHH.
    static std::string Escape(std::string_view text, std::string_view alsoEscape = {});
    // Outside text for a log line (a file's content, a name from a script, a server's answer):
    // escaped, and cut past `limit` bytes with its whole length ("... (10485760 bytes)").
    static constexpr std::size_t kExcerptBytes = 300;
    static std::string Excerpt(std::string_view text, std::size_t limit = kExcerptBytes);
    // The same cut without escaping, for text laid out in lines that goes through WriteLines.
    static std::string Shorten(std::string_view text, std::size_t limit);
    // No message reaches a sink longer than this: the rest is cut the same way.
    static constexpr std::size_t kMaxMessageBytes = 64 * 1024;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);
    static void WriteLines(LogLevel level, std::string_view text);

    static void AddSink(std::shared_ptr<ILogSink> sink);
    static void RemoveSink(const std::shared_ptr<ILogSink>& sink);
    // Replaces every sink (an empty list silences the log).
    static void SetSinks(std::vector<std::shared_ptr<ILogSink>> sinks);
    static std::vector<std::shared_ptr<ILogSink>> Sinks();
};

// Captures the log for the scope of a test; the previous sinks are restored (stderr is dropped
// while captured unless keepOthers is true).
class ScopedLogCapture {
public:
    explicit ScopedLogCapture(bool keepOthers = false);
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CapturingLogSink& Sink() { return *sink; }
    CapturingLogSink* operator->() { return sink.get(); }

private:
    std::shared_ptr<CapturingLogSink> sink;
    std::vector<std::shared_ptr<ILogSink>> previous;
};

} // namespace Platform::Runtime
