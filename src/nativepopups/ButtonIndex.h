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

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
