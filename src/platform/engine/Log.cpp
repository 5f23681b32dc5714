#include "platform/engine/Log.h"

#include "platform/rx/NeverDestroyed.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace Platform::Runtime {

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::shared_ptr<ILogSink>> sinks{std::make_shared<StderrLogSink>()};
};

// Pool threads may still log while the process exits.
LogState& State() {
    static Rx::NeverDestroyed<LogState> state;
    return *state;
}

std::string Line(LogLevel level, std::string_view message) {
    std::string line(LogLevelName(level));
    line += ": ";
    line += message;
    line += '\n';
    return line;
}

} // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "Info";
    case LogLevel::Warning:
        return "Warning";
    case LogLevel::Error:
        return "Error";
    }
    return "Info";
}

void StderrLogSink::Write(LogLevel level, std::string_view message) {
    auto line = Line(level, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

struct FileLogSink::FileHandle {
    std::ofstream stream;
};

FileLogSink::FileLogSink(const std::string& path) : file(std::make_unique<FileHandle>()) {
    file->stream.open(path, std::ios::app | std::ios::binary);
}

FileLogSink::~FileLogSink() = default;

bool FileLogSink::IsOpen() const {
    return file->stream.is_open();
}

void FileLogSink::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex);
    if (file->stream.is_open()) {
        file->stream << Line(level, message);
        file->stream.flush();
    }
}

void CapturingLogSink::Write(LogLevel level, std::string_view message) {
    std::lock_guard lock(mutex);
    entries.push_back({level, std::string(message)});
}

std::vector<LogEntry> CapturingLogSink::Entries() const {
    std::lock_guard lock(mutex);
    return entries;
}

std::vector<std::string> CapturingLogSink::Messages(LogLevel level) const {
    std::lock_guard lock(mutex);
    std::vector<std::string> result;
    for (const auto& e : entries) {
        if (e.Level == level) {
            result.push_back(e.Message);
        }
    }
    return result;
}

int CapturingLogSink::Count(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& e : entries) {
        if (e.Level == level && e.Message.find(fragment) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

bool CapturingLogSink::ContainsAny(std::string_view fragment) const {
    std::lock_guard lock(mutex);
    for (const auto& e : entries) {
        if (e.Message.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void CapturingLogSink::Clear() {
    std::lock_guard lock(mutex);
    entries.clear();
}

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::Write(LogLevel level, std::string_view message) {
    // Copy the list so a sink may log or change the sinks without deadlocking.
    std::vector<std::shared_ptr<ILogSink>> sinks;
    {
        std::lock_guard lock(State().mutex);
        sinks = State().sinks;
    }
    for (const auto& sink : sinks) {
        sink->Write(level, message);
    }
}

void Log::AddSink(std::shared_ptr<ILogSink> sink) {
    if (!sink) {
        return;
    }
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<ILogSink>& sink) {
    std::lock_guard lock(State().mutex);
    std::erase(State().sinks, sink);
}

void Log::SetSinks(std::vector<std::shared_ptr<ILogSink>> sinks) {
    std::lock_guard lock(State().mutex);
    State().sinks = std::move(sinks);
}

std::vector<std::shared_ptr<ILogSink>> Log::Sinks() {
    std::lock_guard lock(State().mutex);
    return State().sinks;
}

ScopedLogCapture::ScopedLogCapture(bool keepOthers)
    : sink(std::make_shared<CapturingLogSink>()), previous(Log::Sinks()) {
    if (keepOthers) {
        Log::AddSink(sink);
    } else {
        Log::SetSinks({sink});
    }
}

ScopedLogCapture::~ScopedLogCapture() {
    Log::SetSinks(std::move(previous));
}

} // namespace Platform::Runtime
