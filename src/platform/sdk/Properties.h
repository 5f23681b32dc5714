#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Platform::Sdk {

// The value kinds that analytics and remote configuration really pass.
using PropertyValue = std::variant<std::string, std::int32_t, float, bool, double>;

// Text keys to values, enumerated in insertion order; setting an existing key replaces its value in place.
class Properties {
public:
    using Entry = std::pair<std::string, PropertyValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    Properties() = default;
    Properties(std::initializer_list<Entry> entries);

    void Set(std::string key, PropertyValue value);
    // Null when the key is absent.
    const PropertyValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    bool Remove(std::string_view key);
    void Clear() { entries.clear(); }

    std::size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }

    bool operator==(const Properties&) const = default;

private:
    std::vector<Entry> entries;
};

// Locale-independent text forms: a point as decimal separator, the shortest text that reads back to the
// same float or double, "NaN", "Infinity" and "-Infinity" for the non-finite values, "true"/"false".
std::string ToInvariantText(float value);
std::string ToInvariantText(double value);
std::string ToInvariantText(const PropertyValue& value);
// The same texts appended to out, for building longer texts without temporaries.
void AppendInvariantText(std::string& out, float value);
void AppendInvariantText(std::string& out, double value);
void AppendInvariantText(std::string& out, const PropertyValue& value);

} // namespace Platform::Sdk
