#pragma once

#include <optional>
#include <string_view>

namespace Tavrin::Soundboard::Framework::Navigation {

// Reads a game length the way the device reads a number: surrounding white space, a leading sign,
// the decimal point, thousands separators in the whole part and an exponent. Values that are not
// finite (overflow included) do not count: a one-shot timer of NaN or infinity must never be made.
std::optional<float> ParseGameLength(std::string_view text);

} // namespace Tavrin::Soundboard::Framework::Navigation

namespace Tavrin::Soundboard::Framework::Navigation {

// The length of the next game: the remote value of "config_gameplay_seconds" when it is connected
// and parses, else 18 seconds.
float CurrentGameLength();

} // namespace Tavrin::Soundboard::Framework::Navigation
