#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Tavrin::Soundboard::Framework::Navigation {

// What the game asks of the remote-configuration, rate-us and ad services. Those folders build
// above the soundboard, so the player connects them here; a call that is not connected counts as
// "not there": no remote value, no session count (no rate-us offer), no interstitial.
struct GameServices {
    // DynamicConfigService.GetValue(key).
    std::function<std::string(const std::string& key)> GetConfigValue;
    // NativePopupsActionFactory.GetSessionCount().Execute().
    std::function<std::int32_t()> GetSessionCount;
    // NativePopupsActionFactory.TryToShowNativeRateUsPopup().Execute().
    std::function<bool()> TryToShowNativeRateUsPopup;
    // BaseInit.AdShower().TryToShowInterstitial().
    std::function<bool()> TryToShowInterstitial;

    // Process-wide, set by the player before the boot scene loads.
    static GameServices& Current();

    std::optional<std::string> ConfigValue(const std::string& key) const;
    std::optional<std::int32_t> SessionCount() const;
    // False when not connected.
    bool RateUs() const;
    bool Interstitial() const;
};

} // namespace Tavrin::Soundboard::Framework::Navigation
