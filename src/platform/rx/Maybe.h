#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Platform::Rx {

struct NothingType {
    explicit constexpr NothingType(int) noexcept {}
};

// Converts to an empty Maybe of any type: `Maybe<int> m = Nothing;`
inline constexpr NothingType Nothing{0};

namespace Detail {
template <class T>
concept NullableHandle = std::is_pointer_v<T> || requires(const T& value) {
    { value == nullptr } -> std::convertible_to<bool>;
};
} // namespace Detail

// An optional value. A null pointer or an empty shared_ptr converts to Nothing, so a Maybe of a
// handle never holds a null handle (it is stored as the handle itself, null meaning Nothing).
template <class T>
class Maybe {
    static constexpr bool IsHandle = Detail::NullableHandle<T>;

public:
    using ValueType = T;

    constexpr Maybe() noexcept = default;
    constexpr Maybe(NothingType) noexcept {}

    template <class U = T>
    requires std::constructible_from<T, U&&> &&(!std::same_as<std::remove_cvref_t<U>, Maybe>)&&(
        !std::same_as<std::remove_cvref_t<U>, NothingType>)constexpr Maybe(U&& value)
        : stored(std::forward<U>(value)) {}

    constexpr bool HasValue() const noexcept {
        if constexpr (IsHandle) {
            return stored != nullptr;
        } else {
            return stored.has_value();
        }
    }
    constexpr explicit operator bool() const noexcept { return HasValue(); }

    // Throws std::logic_error when there is no value.
    constexpr const T& Value() const& {
        Check();
        return Get();
    }
    constexpr T& Value() & {
        Check();
        return Get();
    }
    constexpr T Value() && {
        Check();
        return std::move(Get());
    }

    constexpr T OrElse(T fallback) const& { return HasValue() ? Get() : std::move(fallback); }
    constexpr T OrElse(T fallback) && { return HasValue() ? std::move(Get()) : std::move(fallback); }

    friend constexpr bool operator==(const Maybe& a, const Maybe& b) { return a.stored == b.stored; }
    friend constexpr bool operator==(const Maybe& a, NothingType) noexcept { return !a.HasValue(); }

private:
    constexpr void Check() const {
        if (!HasValue()) {
            throw std::logic_error("Maybe has no value");
        }
    }
    constexpr T& Get() noexcept {
        if constexpr (IsHandle) {
            return stored;
        } else {
            return *stored;
        }
    }
    constexpr const T& Get() const noexcept {
        if constexpr (IsHandle) {
            return stored;
        } else {
            return *stored;
        }
    }

    std::conditional_t<IsHandle, T, std::optional<T>> stored{};
};

template <class T>
Maybe(T) -> Maybe<T>;

template <class T>
constexpr Maybe<std::decay_t<T>> Just(T&& value) {
    return Maybe<std::decay_t<T>>(std::forward<T>(value));
}

} // namespace Platform::Rx
