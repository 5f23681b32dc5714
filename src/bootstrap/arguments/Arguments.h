#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tavrin::Base::Utils {

// Raised when one option name occurs twice on a command line.
class DuplicateArgumentException : public std::invalid_argument {
public:
    explicit DuplicateArgumentException(const std::string& name);
    const std::string& Name() const { return name; }

private:
    std::string name;
};

// Options written as "-name [value]"; a value that itself starts with "-" is the next option.
class Arguments {
public:
    // The command line of this process (the program path first).
    Arguments();
    explicit Arguments(const std::vector<std::string>& commandLine);
    Arguments(int argc, const char* const* argv);

    std::string GetString(const std::string& arg, const std::string& defaultValue) const;
    // A value that does not parse as a 32-bit integer gives 0, not the default.
    std::int32_t GetInt(const std::string& arg, std::int32_t defaultValue) const;
    bool GetBool(const std::string& arg) const;

    // Option names in name order (the player checks them against the ones it knows).
    std::vector<std::string> Names() const;

private:
    static bool IsArg(const std::string& str);
    static std::pair<std::string, std::string> KVP(const std::string& key, const std::string& value);

    std::map<std::string, std::string> parsedArgs;
};

} // namespace Tavrin::Base::Utils
