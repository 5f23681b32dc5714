#include "platform/engine/Log.h"

#include "platform/ascii/AsciiText.h"
#include "platform/rx/NeverDestroyed.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Platform::Runtime {

namespace {

struct LogState {
    std::mutex mutex;
    // Starts with a stderr sink, so messages logged before any setup still appear.
    std::vector<std::shared_ptr<ILogSink>> sinks{std::make_shared<StderrLogSink>()};
};

// Pool threads may still log while the process exits.
LogState& State() {
    static Rx::NeverDestroyed<LogState> state;
    return *state;
}

// A message that names its own level ("[INFO] Attempting to load scene") is not told it twice.
bool StartsWithOwnLevel(LogLevel level, std::string_view message) {
    const std::string_view name = LogLevelName(level);
    return message.size() >= name.size() + 3 && message[0] == '[' && message[name.size() + 1] == ']' &&
           message[name.size() + 2] == ' ' && Ascii::EqualsIgnoreCase(message.substr(1, name.size()), name);
}

void AppendPrefix(std::string& line, LogLevel level) {
    line += LogLevelName(level);
    line += ": ";
}

// Every line of a message starts with its level, so text laid out in lines (a response body) cannot
// pass one of its lines off as a line of its own.
std::string Line(LogLevel level, std::string_view message) {
    std::string line;
    line.reserve(message.size() + 16);
    if (!StartsWithOwnLevel(level, message)) {
        AppendPrefix(line, level);
    }
    // A text that ends its last line does not begin another.
    if (!message.empty() && message.back() == '\n') {
        message.remove_suffix(1);
    }
    for (auto end = message.find('\n'); end != std::string_view::npos; end = message.find('\n')) {
        line += message.substr(0, end + 1);
        AppendPrefix(line, level);
        message.remove_prefix(end + 1);
    }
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
    // Reached only by a value cast from outside the enumerators.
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

// Messages arrive here already escaped, so a newline logged through Write has to be searched for
// as \x0a. An empty fragment matches every entry of the level.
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

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// The length of the well-formed UTF-8 character at text[at] (no overlong forms, surrogates or
// code points past U+10FFFF), 0 when there is none: a stray byte such as 0x9B is a control
// sequence introducer to some terminals.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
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
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// U+0080 to U+009F: C1 controls, which some terminals take as escapes too.
bool IsC1Control(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

void AppendHex(std::string& out, unsigned char c) {
    static const char digits[] = "0123456789abcdef";
    // The high four bits come first: 0x1B gives digits 1 and b, so \x1b. The array has no
    // terminator, hence the explicit size.
    const char escape[] = {'\\', 'x', digits[c >> 4], digits[c & 0xF]};
    out.append(escape, sizeof escape);
}

// Calls keep(from, length) for each run of text that goes out as it is and escape(byte) for each
// byte that is written as \xHH.
template <typename Keep, typename EscapeByte>
void Scan(std::string_view text, std::string_view alsoEscape, bool keepLayout, Keep keep, EscapeByte escape) {
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        bool escaped = false;
        if (c >= 0x80) {
            length = Utf8Length(text, i);
            escaped = length == 0 || (length == 2 && IsC1Control(text, i));
            length = std::max<std::size_t>(length, 1);
        } else {
            escaped = (IsControl(c) && !(keepLayout && (c == '\n' || c == '\t'))) ||
                      alsoEscape.find(static_cast<char>(c)) != std::string_view::npos;
        }
        if (escaped) {
            keep(run, i - run);
            for (std::size_t k = 0; k < length; ++k) {
                escape(static_cast<unsigned char>(text[i + k]));
            }
            run = i + length;
        }
        i += length;
    }
    keep(run, text.size() - run);
}

std::string Escaped(std::string_view text, std::string_view alsoEscape, bool keepLayout) {
    std::string out;
    out.reserve(text.size());
    Scan(
        text, alsoEscape, keepLayout,
        [&](std::size_t from, std::size_t length) { out.append(text.substr(from, length)); },
        [&](unsigned char c) { AppendHex(out, c); });
    return out;
}

bool NeedsEscape(std::string_view text, bool keepLayout) {
    bool needed = false;
    Scan(
        text, {}, keepLayout, [](std::size_t, std::size_t) {}, [&](unsigned char) { needed = true; });
    return needed;
}

void Deliver(LogLevel level, std::string_view message) {
    // Copy the list so a sink may log or change the sinks without deadlocking.
    std::vector<std::shared_ptr<ILogSink>> sinks;
    {
        std::lock_guard lock(State().mutex);
        sinks = State().sinks;
    }
    // A sink removed after the copy may still get this message; the copied pointers keep it alive
    // meanwhile.
    for (const auto& sink : sinks) {
        sink->Write(level, message);
    }
}

std::string Length(std::string_view text) {
    return "... (" + std::to_string(text.size()) + " bytes)";
}

// Where a cut at `limit` bytes falls without splitting a UTF-8 character.
std::size_t CutAt(std::string_view text, std::size_t limit) {
    std::size_t cut = limit;
    while (cut > 0 && limit - cut < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

std::string Cut(std::string_view text, std::size_t limit, bool keepLayout) {
    if (text.size() <= limit) {
        return Escaped(text, {}, keepLayout);
    }
    return Escaped(text.substr(0, CutAt(text, limit)), {}, keepLayout) + Length(text);
}

void DeliverEscaped(LogLevel level, std::string_view message, bool keepLayout) {
    // Most lines are plain: they go out without a copy.
    if (message.size() > Log::kMaxMessageBytes) {
        Deliver(level, Cut(message, Log::kMaxMessageBytes, keepLayout));
    } else if (!NeedsEscape(message, keepLayout)) {
        Deliver(level, message);
    } else {
        Deliver(level, Escaped(message, {}, keepLayout));
    }
}

} // namespace

std::string Log::Excerpt(std::string_view text, std::size_t limit) {
    return Cut(text, limit, false);
}

std::string Log::Shorten(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return std::string(text);
    }
    return std::string(text.substr(0, CutAt(text, limit))) + Length(text);
}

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
    // Deliver calls its sinks without a null check, so null is kept out here.
    if (!sink) {
        return;
    }
    std::lock_guard lock(State().mutex);
    State().sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<ILogSink>& sink) {
    std::lock_guard lock(State().mutex);
    // Erases every equal entry, so a sink added twice is gone after one call.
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
    // Restores the whole saved list, dropping sink changes made during the capture; nested
    // captures must therefore end innermost first.
    Log::SetSinks(std::move(previous));
}

} // namespace Platform::Runtime
