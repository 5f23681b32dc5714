#pragma once

#include "platform/engine/audio/AudioClip.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>

namespace Platform::Runtime {

// What an audio output keeps per clip (a device buffer, converted samples), keyed by the clip's
// identity: an entry lives as long as someone holds the clip, and a new clip that the allocator
// puts at a dead one's address gets a new entry, never the dead clip's sound.
template <typename Value>
class ClipCache {
public:
    // The entry of `clip`; `make(clip)` builds it when the clip is new to the cache, after
    // `forget(address, value)` has released what a dead clip at the same address left.
    template <typename Make, typename Forget>
    Value& Get(const std::shared_ptr<const AudioClip>& clip, Make&& make, Forget&& forget) {
        auto [entry, added] = entries.try_emplace(clip.get());
        if (!added && !entry->second.Owner.expired()) {
            return entry->second.Data;
        }
        if (!added) {
            forget(entry->first, entry->second.Data);
        }
        entry->second = Entry{clip, make(clip)};
        return entry->second.Data;
    }

    // Releases (`forget(address, value)`) and drops the entries of clips nobody holds any more.
    template <typename Forget>
    void Sweep(Forget&& forget) {
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second.Owner.expired()) {
                forget(it->first, it->second.Data);
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::size_t Size() const { return entries.size(); }

private:
    struct Entry {
        std::weak_ptr<const AudioClip> Owner;
        Value Data;
    };
    std::unordered_map<const AudioClip*, Entry> entries;
};

} // namespace Platform::Runtime
