/*
 * Turns a command line into a map from option names to text values and answers typed lookups on
 * it. All constructors end in the one that takes a vector, which does the parsing and refuses
 * repeated names; the lookups then only read the map. Values stay text until GetInt converts them.
 */
#include "bootstrap/Arguments.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>

namespace Tavrin::Base::Utils {
namespace {

// Gives an empty list when the file cannot be opened, so the default constructor then holds no
// options.
std::vector<std::string> ReadOwnCommandLine() {
    // Linux keeps the arguments NUL-separated here; elsewhere there is nothing to read.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string current;
    for (std::istreambuf_iterator<char> it(file), end; it != end; ++it) {
        if (*it == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(*it);
        }
    }
    // Keeps a last argument that has no NUL after it.
    if (!current.empty()) {
        args.push_back(current);
    }
    return args;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

DuplicateArgumentException::DuplicateArgumentException(const std::string& name)
    : std::invalid_argument("option -" + name + " is given more than once"), name(name) {}

Arguments::Arguments() : Arguments(ReadOwnCommandLine()) {}

Arguments::Arguments(int argc, const char* const* argv)
    : Arguments(std::vector<std::string>(argv, argv + (argc > 0 ? argc : 0))) {}

Arguments::Arguments(const std::vector<std::string>& commandLine) {
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const std::string& key = commandLine[i];
        if (!IsArg(key)) {
            continue;
        }
        // The index is not moved past the value: the next round sees it again and skips it for
        // lacking a dash. For "-a -b 3", a gets an empty value and b gets "3".
        std::string value = i + 1 < commandLine.size() ? commandLine[i + 1] : std::string();
        if (IsArg(value)) {
            value.clear();
        }
        // Drops one dash only, so "--x" is stored under "-x".
        auto pair = KVP(key.substr(1), value);
        if (parsedArgs.contains(pair.first)) {
            throw DuplicateArgumentException(pair.first);
        }
        parsedArgs.emplace(std::move(pair));
    }
}

std::string Arguments::GetString(const std::string& arg, const std::string& defaultValue) const {
    const auto found = parsedArgs.find(arg);
    return found == parsedArgs.end() ? defaultValue : found->second;
}

// The default covers an absent option only; one that is present but empty, malformed or out of
// range gives 0.
std::int32_t Arguments::GetInt(const std::string& arg, std::int32_t defaultValue) const {
    const auto found = parsedArgs.find(arg);
    if (found == parsedArgs.end()) {
        return defaultValue;
    }
    const std::string& text = found->second;
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1])) {
        --end;
    }
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end) {
        return 0;
    }
    // Parse the magnitude wider so that the one value beyond +max (the minimum) still fits.
    std::int64_t magnitude = 0;
    const auto [ptr, error] = std::from_chars(text.data() + begin, text.data() + end, magnitude);
    // from_chars stops at the first odd character, so "12px" fails the end check. It also reads a
    // minus itself, so "--5" arrives here as -5 and is refused.
    if (error != std::errc() || ptr != text.data() + end || magnitude < 0) {
        return 0;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // With a minus, 2147483648 becomes the 32-bit minimum and passes; without one it is too large
    // and gives 0.
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

bool Arguments::GetBool(const std::string& arg) const {
    return parsedArgs.contains(arg);
}

std::vector<std::string> Arguments::Names() const {
    std::vector<std::string> names;
    names.reserve(parsedArgs.size());
    for (const auto& entry : parsedArgs) {
        names.push_back(entry.first);
    }
    return names;
}

bool Arguments::IsArg(const std::string& str) {
    return !str.empty() && str.front() == '-';
}

std::pair<std::string, std::string> Arguments::KVP(const std::string& key, const std::string& value) {
    return {key, value};
}

} // namespace Tavrin::Base::Utils
