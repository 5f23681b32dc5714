/*
 * Forwards the game's requests to connected callbacks, held in one instance per engine context.
 * Each wrapper tests its callback first, because calling an empty std::function throws
 * std::bad_function_call.
 */
#include "soundboard/GameServices.h"

#include "platform/engine/EngineContext.h"
namespace Tavrin::Soundboard::Framework::Navigation {

GameServices& GameServices::Current() {
    return Platform::Runtime::EngineContext::Current().Get<GameServices>();
}

std::optional<std::string> GameServices::ConfigValue(const std::string& key) const {
    if (!GetConfigValue) {
        return std::nullopt;
    }
    return GetConfigValue(key);
}

std::optional<std::int32_t> GameServices::SessionCount() const {
    if (!GetSessionCount) {
        return std::nullopt;
    }
    return GetSessionCount();
}

// Callers cannot tell a missing callback from one that answered false.
bool GameServices::RateUs() const {
    return TryToShowNativeRateUsPopup && TryToShowNativeRateUsPopup();
}

bool GameServices::Interstitial() const {
    return TryToShowInterstitial && TryToShowInterstitial();
}

} // namespace Tavrin::Soundboard::Framework::Navigation
