#pragma once

#include <string_view>

namespace Platform::Runtime {

// The stable 32-bit hash of a state or parameter name (CRC-32 of its UTF-8 bytes), the same on
// every run and every device.
int AnimatorHash(std::string_view name);

} // namespace Platform::Runtime
