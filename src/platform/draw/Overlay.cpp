/*
 * Gathers the current overlays of all sources into one list, moving them out of each source's
 * returned vector and skipping null sources.
 */
#include "platform/draw/Overlay.h"

namespace Platform::Draw {

std::vector<Overlay> CollectOverlays(const OverlaySources& sources) {
    std::vector<Overlay> all;
    for (const auto& source : sources) {
        if (source) {
            auto current = source->CurrentOverlays();
            all.insert(all.end(), std::make_move_iterator(current.begin()),
                       std::make_move_iterator(current.end()));
        }
    }
    return all;
}

} // namespace Platform::Draw
