#pragma once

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

// Appends "Info: message" lines to a file (opened on construction, flushed per line).
class FileLogSink final : public ILogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    bool IsOpen() const;
    void Write(LogLevel level, std::string_view message) override;

private:
    struct FileHandle;
    std::unique_ptr<FileHandle> file;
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
class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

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
