#pragma once

#include "collections/Map.h"

#include <functional>

namespace Tavrin::Base::Utils::collections {

class ForEachExtension {
public:
    ForEachExtension() = delete;

    // action(key, value) in key order. An action that changes the map ends the walk with a
    // CollectionModifiedException.
    template <class K, class V, class Action>
    requires std::invocable<Action&, const K&, V>
    static void ForEach(const Map<K, V>& map, Action&& action) {
        // A copy of the key: the action may remove its entry before the walk notices.
        for (K key : map.Keys()) {
            std::invoke(action, key, map.At(key));
        }
    }
};

} // namespace Tavrin::Base::Utils::collections
