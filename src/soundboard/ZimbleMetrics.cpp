#include "soundboard/ZimbleMetrics.h"

#include "metrics/BaseMetrics.h"

namespace Tavrin::Zimble::Game {

ZimbleMetrics::ZimbleMetrics(std::shared_ptr<Base::Framework::Metrics::Domain::BaseMetrics> baseMetrics)
    : baseMetrics(std::move(baseMetrics)) {}

void ZimbleMetrics::PlaySound(const std::string& clipId, float volume, float pitch) {
    (void)volume;
    (void)pitch;
    // Empty when the game scene runs before the boot scene has built the hub.
    if (baseMetrics) {
        baseMetrics->Select(clipId, "soundButton");
    }
}

} // namespace Tavrin::Zimble::Game
