#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

// The button index a native answer carries: a decimal 16-bit signed number, with optional white
// space around it and an optional sign. Anything else (empty, letters, a fraction, out of range)
// is not an index.
std::optional<std::int16_t> ParseButtonIndex(std::string_view text);

// The text as one printable log fragment, quoted (control characters escaped).
std::string QuoteAnswer(std::string_view text);

// The button a receiver's answer names, if it is one of its buttonCount buttons (0 to count - 1).
// Otherwise a warning naming the receiver is logged and no button is taken.
std::optional<int> TakeButtonAnswer(std::string_view receiver, std::string_view answer, int buttonCount);

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
