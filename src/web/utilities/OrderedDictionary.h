#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kelvane::Web::Utilities {

// Text keys to text values, enumerated in the order keys were first added; keys compare exactly
// (case-sensitive). Setting an existing key replaces its value in place. Small maps: linear look-up.
class OrderedDictionary {
public:
    using Entry = std::pair<std::string, std::string>;
    using const_iterator = std::vector<Entry>::const_iterator;

    OrderedDictionary() = default;
    OrderedDictionary(std::initializer_list<Entry> entries) {
        for (const auto& [key, value] : entries) {
            Set(key, value);
        }
    }

    void Set(std::string_view key, std::string value) {
        for (auto& entry : _entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        _entries.emplace_back(std::string(key), std::move(value));
    }

    // Null when the key is absent.
    const std::string* Find(std::string_view key) const {
        for (const auto& entry : _entries) {
            if (entry.first == key) {
                return &entry.second;
            }
        }
        return nullptr;
    }
    bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }

    std::size_t Count() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    void Reserve(std::size_t count) { _entries.reserve(count); }
    // A copy with room for `extra` more keys, so that setting them does not regrow it.
    OrderedDictionary CopyWithRoom(std::size_t extra) const {
        OrderedDictionary copy;
        copy._entries.reserve(_entries.size() + extra);
        copy._entries.insert(copy._entries.end(), _entries.begin(), _entries.end());
        return copy;
    }

    friend bool operator==(const OrderedDictionary&, const OrderedDictionary&) = default;

private:
    std::vector<Entry> _entries;
};

} // namespace Kelvane::Web::Utilities
