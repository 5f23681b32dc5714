/*
 * Stores key/value pairs in one vector and turns values into text that does not vary with the
 * locale. Set, Find and Remove scan the vector from the front, so their cost grows with the number
 * of entries, and Set keeps keys unique by looking for a match before it appends. The text
 * functions share AppendShortest for floating-point values, and the variant overloads choose the
 * form by the type held.
 */
#include "platform/sdk/Properties.h"

#include "platform/engine/CharConv.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Platform::Sdk {

namespace {

// Number stays float for a float: 0.1f gives 0.1, whereas widened to double it would give
// 0.10000000149011612.
template <class Number>
void AppendShortest(std::string& out, Number value) {
    if (std::isnan(value)) {
        out += "NaN";
    } else if (std::isinf(value)) {
        out += value > 0 ? "Infinity" : "-Infinity";
    } else {
        char buffer[64];
        const auto result = Runtime::ToCharsShortest(buffer, buffer + sizeof buffer, value);
        out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
    }
}

} // namespace

// Going through Set keeps keys unique: a=1, b=2, a=3 ends as a=3, b=2, with a still first.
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
    // The pointer aims into the vector, so adding or removing an entry can leave it dangling.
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
    std::string out;
    AppendShortest(out, value);
    return out;
}

std::string ToInvariantText(double value) {
    std::string out;
    AppendShortest(out, value);
    return out;
}

std::string ToInvariantText(const PropertyValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    std::string out;
    AppendInvariantText(out, value);
    return out;
}

void AppendInvariantText(std::string& out, float value) {
    AppendShortest(out, value);
}

void AppendInvariantText(std::string& out, double value) {
    AppendShortest(out, value);
}

void AppendInvariantText(std::string& out, const PropertyValue& value) {
    std::visit(
        [&out](const auto& item) {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::string>) {
                out += item;
            } else if constexpr (std::is_same_v<T, bool>) {
                out += item ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                // The longest value, -2147483648, takes 11 characters, so the conversion fits and
                // its error code needs no check.
                char buffer[16];
                const auto result = std::to_chars(buffer, buffer + sizeof buffer, item);
                out.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
            } else {
                AppendShortest(out, item);
            }
        },
        value);
}

} // namespace Platform::Sdk
