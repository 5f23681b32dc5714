#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Platform::Runtime {

// How deep arrays and objects may nest in a JSON document read from outside (the data folder,
// assets, downloads). Printing, copying or walking a value recurses once per level, so a few
// kilobytes of brackets would otherwise overflow a small thread stack. The build-config reader
// keeps the same limit on its own.
inline constexpr std::size_t MaxJsonDepth = 64;

// True when no array or object of the text nests deeper than MaxJsonDepth. A scan, not a parse:
// only brackets outside strings count, and the parser still judges whether the text is JSON.
bool IsWithinJsonDepth(std::string_view text);

// "nested deeper than 64 levels": why such a document is refused.
std::string JsonDepthProblem();

} // namespace Platform::Runtime
