#pragma once

#include <concepts>
#include <limits>
#include <optional>

namespace Platform::Runtime {

// Numbers from outside (scene, asset and prefs files, remote values) arrive as doubles. Casting one
// that a float cannot hold is undefined behaviour, and NaN or an infinity has no place in a
// transform, a clock or a volume, so both count as out of range: the answer is then nothing and the
// caller reports the value. Values within range may round to the nearest To.
template <std::floating_point To>
constexpr std::optional<To> CheckedNarrow(double value) {
    constexpr double max = std::numeric_limits<To>::digits < std::numeric_limits<double>::digits
                               ? static_cast<double>(std::numeric_limits<To>::max())
                               : std::numeric_limits<double>::max();
    // Written so that NaN fails as well.
    if (!(value >= -max && value <= max)) {
        return std::nullopt;
    }
    return static_cast<To>(value);
}

} // namespace Platform::Runtime
