/*
 * Turns a command line into a map from option name to value and answers typed lookups on it. The
 * constructors all end in the one taking a list of strings, which does the parsing, and the map is
 * not changed afterwards. Names are stored without their leading dash, so lookups pass "mute"
 * rather than "-mute".
 */
#include "bootstrap/arguments/Arguments.h"

#include "platform/ascii/AsciiText.h"

#include <fstream>
#include <iterator>

namespace Tavrin::Base::Utils {
namespace {

std::vector<std::string> ReadOwnCommandLine() {
    // Linux keeps the arguments NUL-separated here; elsewhere there is nothing to read.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string current;
    for (std::istreambuf_iterator<char> it(file), end; it != end; ++it) {
        // Each NUL closes one argument, so an empty argument is kept as an empty string and later
        // positions do not shift.
        if (*it == '\0') {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(*it);
        }
    }
    if (!current.empty()) {
        args.push_back(current);
    }
    return args;
}

} // namespace

DuplicateArgumentException::DuplicateArgumentException(const std::string& name)
    : std::invalid_argument("option -" + name + " is given more than once"), name(name) {}

Arguments::Arguments() : Arguments(ReadOwnCommandLine()) {}

// A zero or negative argc gives an empty range, so argv is not read.
Arguments::Arguments(int argc, const char* const* argv)
    : Arguments(std::vector<std::string>(argv, argv + (argc > 0 ? argc : 0))) {}

// For "app -seconds 30 -mute" this stores seconds as "30" and mute as "". Words without a dash,
// such as "app" and "30", are skipped when the loop reaches them.
Arguments::Arguments(const std::vector<std::string>& commandLine) {
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const std::string& key = commandLine[i];
        if (!IsArg(key)) {
            continue;
        }
        std::string value = i + 1 < commandLine.size() ? commandLine[i + 1] : std::string();
        // A following option is not consumed as a value. This covers negative numbers too:
        // "-offset -5" stores offset as "" and a second option named "5".
        if (IsArg(value)) {
            value.clear();
        }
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

std::int32_t Arguments::GetInt(const std::string& arg, std::int32_t defaultValue) const {
    const auto found = parsedArgs.find(arg);
    if (found == parsedArgs.end()) {
        return defaultValue;
    }
    return Platform::Ascii::ParseDecimalInteger<std::int32_t>(found->second).value_or(0);
}

// Tests presence alone, so "-mute false" still gives true.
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
