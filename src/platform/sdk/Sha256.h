#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace Platform::Sdk {

// SHA-256 of a byte string. Our own, so the stand-ins need no crypto library on any target
// (the browser build has none); used for fingerprints, not for secrets.
std::array<std::uint8_t, 32> Sha256(std::string_view data);

} // namespace Platform::Sdk
