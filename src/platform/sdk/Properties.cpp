#include "platform/sdk/Properties.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Platform::Sdk {

namespace {

template <class Number>
std::string ShortestText(Number value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

Properties::Properties(std::initializer_list<Entry> list) {
    for (const auto& entry : list) {
        Set(entry.first, entry.second);
    }
}

void Properties::Set(std::string key, PropertyValue value) {
    auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.first == key; });
    if (it != entries.end()) {
        it->second = std::move(value);
        return;
    }
    entries.emplace_back(std::move(key), std::move(value));
}

const PropertyValue* Properties::Find(std::string_view key) const {
    auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.first == key; });
    return it == entries.end() ? nullptr : &it->second;
}

bool Properties::Remove(std::string_view key) {
    auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.first == key; });
    if (it == entries.end()) {
        return false;
    }
    entries.erase(it);
    return true;
}

std::string ToInvariantText(float value) {
    return ShortestText(value);
}

std::string ToInvariantText(double value) {
    return ShortestText(value);
}

std::string ToInvariantText(const PropertyValue& value) {
    return std::visit(
        [](const auto& item) -> std::string {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return item;
            } else if constexpr (std::is_same_v<T, bool>) {
                return item ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                return std::to_string(item);
            } else {
                return ShortestText(item);
            }
        },
        value);
}

} // namespace Platform::Sdk
