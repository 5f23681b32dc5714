#pragma once

#include <compare>
#include <cstddef>
#include <functional>

namespace Platform::Rx {

// The one value that carries nothing: the element of streams that only say "it happened".
struct Unit {
    static constexpr Unit Default() noexcept { return {}; }
    friend constexpr bool operator==(Unit, Unit) noexcept = default;
    friend constexpr auto operator<=>(Unit, Unit) noexcept = default;
};

} // namespace Platform::Rx

template <>
struct std::hash<Platform::Rx::Unit> {
    std::size_t operator()(Platform::Rx::Unit) const noexcept { return 0; }
};
