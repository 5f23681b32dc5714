#pragma once

#include <string_view>

namespace Platform::Runtime {

// True when the text is one JSON document (RFC 8259: strings of valid UTF-8 with paired
// surrogates, numbers a double can hold, an optional leading byte order mark) that nests no deeper
// than MaxJsonDepth. The same answer as IsWithinJsonDepth and nlohmann's accept together, in one
// pass without building anything, for checking many lines of a file quickly.
bool IsJsonText(std::string_view text);

} // namespace Platform::Runtime
