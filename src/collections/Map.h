#pragma once

#include "collections/Dictionary.h"
#include "platform/rx/Maybe.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <ranges>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Tavrin::Base::Utils::collections {

// A map whose look-ups and removals answer with a Maybe. Map<> (no arguments) is the static holder of
// the factories and of Map<>::Entry.
template <class K = void, class V = void>
class Map {
public:
    using KeyType = K;
    using ValueType = V;
    using KeyCollection = typename Dictionary<K, V>::KeyCollection;

    // map[key] on a mutable map: reads like the indexed read, assignment is the indexed write.
    class Indexer {
    public:
        Indexer(Map& mapIn, K keyIn) : map(mapIn), key(std::move(keyIn)) {}
        operator V() const { return map.At(key); }
        Indexer& operator=(V value) {
            map.SetAt(key, std::move(value));
            return *this;
        }

    private:
        Map& map;
        K key;
    };

    virtual ~Map() = default;

    virtual bool IsEmpty() const = 0;
    virtual bool ContainsKey(const K& key) const = 0;
    virtual Platform::Rx::Maybe<V> Get(const K& key) const = 0;
    virtual void Put(const K& key, V value) = 0;
    // Indexed read: throws KeyNotFoundException for an absent key.
    virtual V At(const K& key) const = 0;
    // Indexed write: the same as Put.
    virtual void SetAt(const K& key, V value) = 0;
    virtual Platform::Rx::Maybe<V> Remove(const K& key) = 0;
    virtual std::int32_t Size() const = 0;
    // The live key collection, not a copy.
    virtual KeyCollection Keys() const = 0;

    V operator[](const K& key) const { return At(key); }
    Indexer operator[](const K& key) { return Indexer(*this, key); }
};

namespace Detail {

// Text literals become std::string keys and values, so that "a" is compared as text, not as a pointer.
template <class T>
using Stored =
    std::conditional_t<std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>,
                       std::string, std::decay_t<T>>;

// The map over a hash dictionary; users reach it only through Map<K, V>.
template <class K, class V>
class DictionaryMap final : public Map<K, V> {
public:
    DictionaryMap() : innerDictionary(std::make_shared<Dictionary<K, V>>()) {}
    // Wraps that very dictionary: later changes on either side show on the other.
    explicit DictionaryMap(std::shared_ptr<Dictionary<K, V>> dictionary)
        : innerDictionary(std::move(dictionary)) {
        if (!innerDictionary) {
            throw std::invalid_argument("DictionaryMap needs a dictionary");
        }
    }

    bool IsEmpty() const override { return innerDictionary->Empty(); }
    bool ContainsKey(const K& key) const override { return innerDictionary->ContainsKey(key); }
    Platform::Rx::Maybe<V> Get(const K& key) const override {
        const V* value = innerDictionary->Find(key);
        return value == nullptr ? Platform::Rx::Maybe<V>() : Platform::Rx::Maybe<V>(*value);
    }
    void Put(const K& key, V value) override { innerDictionary->Set(key, std::move(value)); }
    V At(const K& key) const override { return innerDictionary->At(key); }
    void SetAt(const K& key, V value) override { innerDictionary->Set(key, std::move(value)); }
    // A stored null handle comes back as nothing.
    Platform::Rx::Maybe<V> Remove(const K& key) override {
        auto removed = innerDictionary->Take(key);
        return removed ? Platform::Rx::Maybe<V>(std::move(*removed)) : Platform::Rx::Maybe<V>();
    }
    std::int32_t Size() const override {
        return static_cast<std::int32_t>(
            std::min<std::size_t>(innerDictionary->Count(), std::numeric_limits<std::int32_t>::max()));
    }
    typename Map<K, V>::KeyCollection Keys() const override {
        return typename Map<K, V>::KeyCollection(*innerDictionary, innerDictionary);
    }

private:
    std::shared_ptr<Dictionary<K, V>> innerDictionary;
};

} // namespace Detail

template <>
class Map<void, void> {
public:
    Map() = delete;

    // A key-value pair, set once by its constructor.
    template <class K, class V>
    class Entry {
    public:
        Entry(K key, V value) : Key(std::move(key)), Value(std::move(value)) {}
        const K Key;
        const V Value;
    };

    template <class K, class V>
    static std::shared_ptr<Map<K, V>> Empty() {
        return std::make_shared<Detail::DictionaryMap<K, V>>();
    }

    // Puts the entries in order; a repeated key ends with its later value.
    template <class K, class V>
    static std::shared_ptr<Map<K, V>> Of(std::initializer_list<Entry<K, V>> entries) {
        return OfRange<K, V>(entries);
    }
    template <std::ranges::input_range Entries>
    static auto Of(const Entries& entries) {
        using E = std::ranges::range_value_t<Entries>;
        using K = std::remove_const_t<decltype(std::declval<E>().Key)>;
        using V = std::remove_const_t<decltype(std::declval<E>().Value)>;
        return OfRange<K, V>(entries);
    }

    // A map over the given dictionary itself (no copy).
    template <class K, class V>
    static std::shared_ptr<Map<K, V>> ToMap(std::shared_ptr<Dictionary<K, V>> dictionary) {
        return std::make_shared<Detail::DictionaryMap<K, V>>(std::move(dictionary));
    }

private:
    template <class K, class V, class Entries>
    static std::shared_ptr<Map<K, V>> OfRange(const Entries& entries) {
        auto map = Empty<K, V>();
        for (const auto& entry : entries) {
            map->Put(entry.Key, entry.Value);
        }
        return map;
    }
};

// Entry::Create(key, value) builds a Map<>::Entry with the argument types (text literals as std::string).
class Entry {
public:
    Entry() = delete;

    template <class K, class V>
    static Map<>::Entry<Detail::Stored<K>, Detail::Stored<V>> Create(K&& key, V&& value) {
        return {Detail::Stored<K>(std::forward<K>(key)), Detail::Stored<V>(std::forward<V>(value))};
    }
};

} // namespace Tavrin::Base::Utils::collections
