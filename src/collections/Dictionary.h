#pragma once

#include "collections/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace Tavrin::Base::Utils::collections {

// A hash dictionary that enumerates in insertion order (removals keep the order of the rest). Its key
// collection is live, and walking it after any change (add, remove, replace) fails with
// CollectionModifiedException instead of touching freed entries.
template <class K, class V>
class Dictionary {
    using Node = std::pair<const K, V>;
    using Nodes = std::list<Node>;

public:
    using key_type = K;
    using mapped_type = V;
    using value_type = Node;
    using const_iterator = typename Nodes::const_iterator;

    class KeyCollection {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = K;
            using difference_type = std::ptrdiff_t;
            using pointer = const K*;
            using reference = const K&;

            iterator() = default;

            reference operator*() const {
                Check();
                return position->first;
            }
            pointer operator->() const { return &**this; }
            iterator& operator++() {
                Check();
                ++position;
                return *this;
            }
            iterator operator++(int) {
                iterator before = *this;
                ++*this;
                return before;
            }
            friend bool operator==(const iterator& a, const iterator& b) {
                a.Check();
                return a.position == b.position;
            }

        private:
            friend class KeyCollection;
            iterator(const Dictionary* dictionary, const_iterator at)
                : owner(dictionary), position(at), version(dictionary->version) {}

            void Check() const {
                if (owner != nullptr && owner->version != version) {
                    throw CollectionModifiedException();
                }
            }

            const Dictionary* owner = nullptr;
            const_iterator position{};
            std::uint64_t version = 0;
        };

        // keepAlive, when given, owns the dictionary so that the view can never dangle.
        explicit KeyCollection(const Dictionary& dictionary,
                               std::shared_ptr<const void> keepAliveIn = nullptr)
            : owner(&dictionary), keepAlive(std::move(keepAliveIn)) {}

        iterator begin() const { return iterator(owner, owner->entries.begin()); }
        iterator end() const { return iterator(owner, owner->entries.end()); }
        std::size_t size() const { return owner->entries.size(); }
        bool empty() const { return owner->entries.empty(); }
        bool contains(const K& key) const { return owner->ContainsKey(key); }

    private:
        const Dictionary* owner;
        std::shared_ptr<const void> keepAlive;
    };

    Dictionary() = default;
    Dictionary(std::initializer_list<std::pair<K, V>> items) {
        for (const auto& [key, value] : items) {
            Set(key, value);
        }
    }
    // Copies get their own entries; the index refers to the copy's nodes.
    Dictionary(const Dictionary& other) {
        for (const auto& [key, value] : other.entries) {
            Set(key, value);
        }
    }
    Dictionary& operator=(const Dictionary& other) {
        if (this != &other) {
            Dictionary copy(other);
            Swap(copy);
        }
        return *this;
    }
    Dictionary(Dictionary&& other) noexcept { Swap(other); }
    Dictionary& operator=(Dictionary&& other) noexcept {
        Swap(other);
        return *this;
    }

    bool ContainsKey(const K& key) const { return index.find(key) != index.end(); }

    const V* Find(const K& key) const {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &it->second->second;
    }

    const V& At(const K& key) const {
        const V* value = Find(key);
        if (value == nullptr) {
            throw KeyNotFoundException();
        }
        return *value;
    }

    // Inserts, or replaces the value of an existing key in place.
    void Set(const K& key, V value) {
        ++version;
        auto it = index.find(key);
        if (it != index.end()) {
            it->second->second = std::move(value);
            return;
        }
        entries.emplace_back(key, std::move(value));
        try {
            index.emplace(key, std::prev(entries.end()));
        } catch (...) {
            entries.pop_back();
            throw;
        }
    }

    // The stored value, added default-constructed when missing (only adding counts as a change).
    V& GetOrAdd(const K& key) {
        auto it = index.find(key);
        if (it != index.end()) {
            return it->second->second;
        }
        Set(key, V{});
        return entries.back().second;
    }

    // Inserts; an existing key is a DuplicateKeyException and leaves the dictionary unchanged.
    void Add(const K& key, V value) {
        if (ContainsKey(key)) {
            throw DuplicateKeyException();
        }
        Set(key, std::move(value));
    }

    // The removed value, or nothing when the key was absent (then nothing changes).
    std::optional<V> Take(const K& key) {
        auto it = index.find(key);
        if (it == index.end()) {
            return std::nullopt;
        }
        ++version;
        auto node = it->second;
        std::optional<V> value(std::move(node->second));
        index.erase(it);
        entries.erase(node);
        return value;
    }

    void Clear() {
        ++version;
        index.clear();
        entries.clear();
    }

    std::size_t Count() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }

    KeyCollection Keys() const { return KeyCollection(*this); }

    // Plain entry walk (not checked: do not change the dictionary while using it).
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }

private:
    // Either side's live key walks must notice the exchange.
    void Swap(Dictionary& other) noexcept {
        entries.swap(other.entries);
        index.swap(other.index);
        ++version;
        ++other.version;
    }

    Nodes entries;
    std::unordered_map<K, typename Nodes::iterator> index;
    std::uint64_t version = 0;
};

} // namespace Tavrin::Base::Utils::collections
