#pragma once

#include <charconv>
#include <system_error>

namespace Platform::Runtime {

// std::from_chars / std::to_chars for floating point, also where the standard library lacks them
// (emscripten's libc++ of clang 14): the same text in, the same shortest round-trip text out.
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::to_chars_result ToCharsShortest(char* first, char* last, double value);
std::to_chars_result ToCharsShortest(char* first, char* last, float value);

// The portable forms those use where the library lacks floating point (over strtod and %g);
// built everywhere so that they are tested against the library's.
namespace CharConvFallback {
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::to_chars_result ToCharsShortest(char* first, char* last, double value);
std::to_chars_result ToCharsShortest(char* first, char* last, float value);
} // namespace CharConvFallback

} // namespace Platform::Runtime
