#pragma once

#include "collections/Map.h"

#include <vector>

namespace Tavrin::Base::Utils::collections {

class ValuesExtension {
public:
    ValuesExtension() = delete;

    // The values in key order. Changing the map meanwhile is a CollectionModifiedException.
    template <class K, class V>
    static std::vector<V> Values(const Map<K, V>& map) {
        std::vector<V> values;
        for (const K& key : map.Keys()) {
            values.push_back(map.At(key));
        }
        return values;
    }
};

} // namespace Tavrin::Base::Utils::collections
