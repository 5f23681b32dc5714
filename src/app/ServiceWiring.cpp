#include "app/ServiceWiring.h"

#include "app/PopupsWiring.h"
#include "bootstrap/BaseInit.h"
#include "bootstrap/SoundboardInit.h"
#include "soundboard/GameServices.h"

namespace Tavrin::Zimble::App {

void ConnectServices(Platform::Runtime::Engine& engine, const StandInOptions& standIns) {
    auto& services = Soundboard::Framework::Navigation::GameServices::Current();
    services = {};
    Base::Framework::Bootstrap::BaseInit::SetServiceProvider(nullptr);
    Soundboard::Framework::Bootstrap::SoundboardInit::SetServiceProvider(nullptr);
    // Ads, cloud start-up and remote configuration: both service providers and the game's
    // remote-value and interstitial calls.
    ConnectAdsAndRemoteConfig(engine, standIns);
    // The emulated Android device with the popup plugin, the session count and the rate-us flow.
    ConnectNativePopups(engine);
}

} // namespace Tavrin::Zimble::App
