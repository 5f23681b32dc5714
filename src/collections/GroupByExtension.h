#pragma once

#include "collections/Map.h"

#include <functional>
#include <ranges>
#include <stdexcept>
#include <vector>

namespace Tavrin::Base::Utils::collections {

// A key and the elements that share it, in their original order.
template <class K, class V>
struct Grouping {
    K Key;
    std::vector<V> Elements;

    auto begin() const { return Elements.begin(); }
    auto end() const { return Elements.end(); }
};

// Anything with a Key and a range of elements (Grouping, or a caller's own type).
template <class G>
concept GroupingLike = requires(const G& grouping) {
    grouping.Key;
    std::ranges::begin(grouping);
    std::ranges::end(grouping);
};

class GroupByExtension {
public:
    GroupByExtension() = delete;

    // Groups any range by a key function; groupings come in the order their keys first appear.
    template <std::ranges::input_range Range, class KeyOf>
    static auto GroupBy(Range&& range, KeyOf keyOf) {
        using V = std::ranges::range_value_t<Range>;
        using K = std::decay_t<std::invoke_result_t<KeyOf&, std::ranges::range_reference_t<Range>>>;
        std::vector<Grouping<K, V>> groupings;
        Dictionary<K, std::size_t> positions;
        for (auto&& element : range) {
            K key = std::invoke(keyOf, element);
            if (const std::size_t* at = positions.Find(key)) {
                groupings[*at].Elements.push_back(element);
            } else {
                positions.Set(key, groupings.size());
                groupings.push_back({std::move(key), {element}});
            }
        }
        return groupings;
    }

    // One entry per grouping: its key and its first element. Equal keys in two groupings are a
    // DuplicateKeyException; a grouping without elements is an std::invalid_argument.
    template <std::ranges::input_range Groupings>
    requires GroupingLike<std::ranges::range_value_t<Groupings>>
    static auto ToMap(const Groupings& grouped) {
        using G = std::ranges::range_value_t<Groupings>;
        using K = std::remove_cvref_t<decltype(std::declval<const G&>().Key)>;
        using V = std::ranges::range_value_t<const G&>;
        auto dictionary = std::make_shared<Dictionary<K, V>>();
        for (const auto& grouping : grouped) {
            auto first = std::ranges::begin(grouping);
            if (first == std::ranges::end(grouping)) {
                throw std::invalid_argument("A grouping has no elements");
            }
            dictionary->Add(grouping.Key, *first);
        }
        return Map<>::ToMap(std::move(dictionary));
    }

    // One entry per grouping: its key and the list of all its elements in order.
    template <std::ranges::input_range Groupings>
    requires GroupingLike<std::ranges::range_value_t<Groupings>>
    static auto ToMultiMap(const Groupings& grouped) {
        using G = std::ranges::range_value_t<Groupings>;
        using K = std::remove_cvref_t<decltype(std::declval<const G&>().Key)>;
        using V = std::ranges::range_value_t<const G&>;
        auto dictionary = std::make_shared<Dictionary<K, std::vector<V>>>();
        for (const auto& grouping : grouped) {
            dictionary->Add(grouping.Key,
                            std::vector<V>(std::ranges::begin(grouping), std::ranges::end(grouping)));
        }
        return Map<>::ToMap(std::move(dictionary));
    }
};

} // namespace Tavrin::Base::Utils::collections
