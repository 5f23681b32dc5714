#pragma once

#include <memory>
#include <string>

namespace Tavrin::Base::Framework::Metrics::Domain {
class BaseMetrics;
}

namespace Tavrin::Zimble::Game {

// The game's own reporter, for game-specific controls.
class ZimbleMetrics {
public:
    explicit ZimbleMetrics(std::shared_ptr<Base::Framework::Metrics::Domain::BaseMetrics> baseMetrics);

    // Reports a selection of the clip; volume and pitch are not reported.
    void PlaySound(const std::string& clipId, float volume, float pitch);

private:
    std::shared_ptr<Base::Framework::Metrics::Domain::BaseMetrics> baseMetrics;
};

} // namespace Tavrin::Zimble::Game
