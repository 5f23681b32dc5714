// Any text must either parse to a record that survives a write/read round trip, or fail with the
// fixed "Error 02" message; nothing else may escape.
#include "buildconfig/XCodeBuildConfigParser.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

using Tavrin::Base::Utils::BuildConfig::Parser::XCodeBuildConfigParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto config = XCodeBuildConfigParser::FromJson(text);
        if (!(XCodeBuildConfigParser::FromJson(XCodeBuildConfigParser::ToJson(config)) == config)) {
            std::abort();
        }
    } catch (const std::runtime_error& failure) {
        if (std::string_view(failure.what()) != XCodeBuildConfigParser::ParseFailureMessage()) {
            std::abort();
        }
    }
    return 0;
}
