#include "platform/engine/Log.h"

#include "platform/rx/NeverDestroyed.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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

FileLogSink::FileLogSink(const std::string& path, std::uintmax_t maxBytes) : maxBytes(maxBytes) {
    const std::filesystem::path where(path);
    name = where.filename().string();
    std::string folderProblem;
    folder = Files::Folder::Open(where.has_parent_path() ? where.parent_path() : std::filesystem::path("."),
                                 folderProblem, true, true);
    if (!folder.IsOpen()) {
        problem = "is in a folder that " + folderProblem;
        return;
    }
    if (!file.Open(folder, name)) {
        problem = file.Problem();
        return;
    }
    file.DropTornTail();
    if (file.Size() >= maxBytes) {
        Rotate();
    }
}

void FileLogSink::Rotate() {
    std::string why;
    // When the old file cannot be set aside, this one goes on growing rather than losing the log.
    if (folder.Rename(name, name + ".1", why)) {
        file.Open(folder, name);
    }
}

void FileLogSink::Write(LogLevel level, std::string_view message) {
    auto line = Line(level, message);
    line.pop_back(); // the file adds the newline in the same write
    std::lock_guard lock(mutex);
    if (!file.IsOpen()) {
        return;
    }
    if (file.Size() > 0 && file.Size() + line.size() + 1 > maxBytes) {
        Rotate();
    }
    int error = 0;
    file.Append(line, error); // a full disk: the line is lost, the game goes on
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

namespace {

// U+0080 to U+009F, in UTF-8: C1 controls, which some terminals take as escapes too.
bool IsC1Control(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

void AppendHex(std::string& out, unsigned char c) {
    static const char digits[] = "0123456789abcdef";
    const char escape[] = {'\\', 'x', digits[c >> 4], digits[c & 0xF]};
    out.append(escape, sizeof escape);
}

std::string Escaped(std::string_view text, std::string_view alsoEscape, bool keepLayout) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsC1Control(text, i)) {
            AppendHex(out, c);
            AppendHex(out, static_cast<unsigned char>(text[++i]));
        } else if ((IsControl(c) && !(keepLayout && (c == '\n' || c == '\t'))) ||
                   alsoEscape.find(static_cast<char>(c)) != std::string_view::npos) {
            AppendHex(out, c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool NeedsEscape(std::string_view text, bool keepLayout) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((IsControl(c) && !(keepLayout && (c == '\n' || c == '\t'))) || IsC1Control(text, i)) {
            return true;
        }
    }
    return false;
}

void Deliver(LogLevel level, std::string_view message) {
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

void DeliverEscaped(LogLevel level, std::string_view message, bool keepLayout) {
    // Most lines are plain: they go out without a copy.
    if (!NeedsEscape(message, keepLayout)) {
        Deliver(level, message);
    } else {
        Deliver(level, Escaped(message, {}, keepLayout));
    }
}

} // namespace

std::string Log::Escape(std::string_view text, std::string_view alsoEscape) {
    return Escaped(text, alsoEscape, false);
}

void Log::Write(LogLevel level, std::string_view message) {
    DeliverEscaped(level, message, false);
}

void Log::WriteLines(LogLevel level, std::string_view text) {
    DeliverEscaped(level, text, true);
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
