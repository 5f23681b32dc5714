/*
 * Connects the ad, cloud and remote-configuration SDKs to the game. ConnectAdsAndRemoteConfig
 * fills in and installs the shared SDK instances, then registers two providers from which the
 * composition roots create their services, and finally points the game's own hooks at those
 * services. The shared ad agent is the link between the parts: the provider's pause call and
 * WindowOverlays both fetch it anew, so the installation has to come first. The overlay functions
 * turn that agent's current banner and interstitial into drawable data whose buttons call back
 * into it.
 */
#include "app/AdsWiring.h"

#include "ads/AutoRequestAdsService.h"
#include "ads/MediationAdsFactory.h"
#include "bootstrap/AppBaseConfig.h"
#include "bootstrap/BaseInit.h"
#include "bootstrap/SoundboardInit.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/CloudServices.h"
#include "platform/sdk/RemoteConfig.h"
#include "remoteconfig/CloudAppAdapter.h"
#include "remoteconfig/RemoteConfigAdapter.h"
#include "soundboard/GameServices.h"

namespace Tavrin::Zimble::App {

namespace Bootstrap = Base::Framework::Bootstrap;
namespace Sdk = Platform::Sdk;

namespace {

// Game time an interstitial stays up in a headless run, where no button press can end it.
constexpr double HeadlessInterstitialSeconds = 2.0;

class AdsAndCloudProvider final : public Bootstrap::BaseServiceProvider {
public:
    AdServices
    CreateAds(const std::shared_ptr<Base::Framework::Config::AppBaseConfig>& config,
              const std::shared_ptr<Base::Framework::Metrics::Domain::BaseMetrics>& metrics) override {
        // No agent is passed, so the adapter takes the shared one; SetAgent must have run before
        // the composition root asks for ads.
        const auto ads = Base::Framework::Ads::Infrastructure::MediationAdsFactory::Create(*config);
        AdServices services;
        // The debug stream is taken from the adapter itself, because the wrapper built next is
        // handed out only as the ad shower.
        services.OnAdDebugCallback = ads->OnCallback();
        services.AdShower = std::make_shared<Base::Framework::Ads::Domain::AutoRequestAdsService>(
            ads, metrics, config->SecondsToRetryAdRequests, config->MinimumSecondsBetweenInterstitials,
            config->EnableRewardedVideos);
        return services;
    }
    std::shared_ptr<Base::Framework::Cloud::Infrastructure::CloudAppAdapter> CreateCloudApp() override {
        return std::make_shared<Base::Framework::Cloud::Infrastructure::CloudAppAdapter>();
    }
    // The agent is looked up on each pause or resume rather than stored, so the call reaches
    // whichever agent is installed at that moment.
    void OnApplicationPause(bool isPaused) override { Sdk::AdNetwork::Agent()->OnApplicationPause(isPaused); }
};

class RemoteConfigProvider final : public Soundboard::Framework::Bootstrap::SoundboardServiceProvider {
public:
    std::shared_ptr<Base::Framework::RemoteConfig::Domain::DynamicConfigService> CreateDynamicConfigService(
        std::shared_ptr<Soundboard::Framework::Bootstrap::SoundboardRemoteConfigDefaults> defaults) override {
        return std::make_shared<Base::Framework::RemoteConfig::Infrastructure::RemoteConfigAdapter>(
            std::move(defaults));
    }
};

std::string BundledDocument(Platform::Runtime::Engine& engine) {
    std::error_code error;
    auto path = engine.Assets().Root().parent_path() / "remoteconfig" / "default.json";
    const auto absolute = std::filesystem::absolute(path, error);
    return "file://" + (error ? path : absolute).lexically_normal().string();
}

} // namespace

void ConnectAdsAndRemoteConfig(Platform::Runtime::Engine& engine, const StandInOptions& options) {
    Sdk::AdNetworkOptions network;
    network.FillRate = options.AdFill;
    network.LatencySeconds = options.AdLatencySeconds;
    network.Seed = options.Seed;
    // Zero means the interstitial stays until something closes it; WindowOverlays sets the same
    // value for runs that were configured as headless but have a window.
    network.InterstitialAutoCloseSeconds = options.Headless ? HeadlessInterstitialSeconds : 0.0;
    Sdk::AdNetwork::SetAgent(std::make_shared<Sdk::AdNetwork>(network));

    Sdk::RemoteConfigOptions remote;
    remote.Address =
        options.RemoteConfigAddress.empty() ? BundledDocument(engine) : options.RemoteConfigAddress;
    remote.Runtime = engine.Link();
    Sdk::RemoteConfig::SetDefaultInstance(std::make_shared<Sdk::RemoteConfig>(remote));

    Sdk::CloudOptions cloud;
    // Without a chosen status the option keeps its own default. The number is cast unchecked, so
    // the caller must keep it within the range given for CloudStatus.
    if (options.CloudStatus) {
        cloud.ForcedStatus = static_cast<Sdk::DependencyStatus>(*options.CloudStatus);
    }
    // An empty data folder leaves the push directory unset, which also skips the folder watch
    // below.
    if (!options.DataDir.empty()) {
        cloud.Push.Directory = options.DataDir / "push";
    }
    const auto services = std::make_shared<Sdk::CloudServices>(cloud);
    Sdk::CloudServices::SetInstance(services);
    // The folder is created before the watch on it starts. With the error_code overload a failed
    // creation does not throw, and the watch is started either way.
    if (!cloud.Push.Directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(cloud.Push.Directory, error);
        services->Messaging()->WatchDropFolder(engine);
    }

    Bootstrap::BaseInit::SetServiceProvider(std::make_shared<AdsAndCloudProvider>());
    Soundboard::Framework::Bootstrap::SoundboardInit::SetServiceProvider(
        std::make_shared<RemoteConfigProvider>());

    // Both hooks ask for their service on each call instead of capturing it, since they are set
    // before the boot scene loads. Until a service exists they answer an empty string and false,
    // so early callers need no check of their own.
    auto& game = Soundboard::Framework::Navigation::GameServices::Current();
    game.GetConfigValue = [](const std::string& key) {
        const auto config = Soundboard::Framework::Bootstrap::SoundboardInit::DynamicConfigService();
        return config ? config->GetValue(key) : std::string();
    };
    game.TryToShowInterstitial = [] {
        const auto shower = Bootstrap::BaseInit::AdShower();
        return shower && shower->TryToShowInterstitial();
    };
}

// Call this before the fetch it should wait for: the current count is the baseline, and only a
// higher one opens the gate. With 3 fetches completed now, it opens at 4. A forced status of 0
// still counts as able to fetch; another forced value opens the gate at once.
std::function<bool()> RemoteConfigSettled(const StandInOptions& options) {
    const bool neverFetches = options.CloudStatus.has_value() && *options.CloudStatus != 0;
    const int before = Base::Framework::RemoteConfig::Infrastructure::RemoteConfigAdapter::CompletedFetches();
    return [neverFetches, before] {
        return neverFetches ||
               Base::Framework::RemoteConfig::Infrastructure::RemoteConfigAdapter::CompletedFetches() >
                   before;
    };
}

// The returned source reads the network's state anew whenever it is asked, so an ad appears or
// goes without any notification. The source and the buttons share ownership of the network, so a
// button pressed later still has a live object to call.
std::shared_ptr<Platform::Draw::OverlaySource> MakeAdOverlaySource(std::shared_ptr<Sdk::AdNetwork> network) {
    return std::make_shared<Platform::Draw::OverlayFunction>([network] {
        std::vector<Platform::Draw::Overlay> overlays;
        if (const auto banner = network->CurrentBanner()) {
            Platform::Draw::Overlay strip;
            strip.What = Platform::Draw::Overlay::Kind::Banner;
            strip.Title = banner->Text;
            strip.AtTop = banner->Position == Sdk::BannerPosition::Top;
            strip.Accent = {0.36f, 0.78f, 0.63f, 1.0f};
            strip.Buttons.push_back({"Ad", [network] { network->ClickBanner(); }});
            overlays.push_back(std::move(strip));
        }
        // The interstitial is independent of the banner: both can be in the list together, the
        // banner first.
        if (const auto shown = network->CurrentInterstitial()) {
            Platform::Draw::Overlay full;
            full.What = Platform::Draw::Overlay::Kind::Interstitial;
            full.Title = shown->Title;
            full.Message = shown->Message;
            full.Accent = {0.95f, 0.55f, 0.30f, 1.0f};
            full.Buttons.push_back({"Close", [network] { network->CloseInterstitial(); }});
            full.Buttons.push_back({"Learn more", [network] { network->ClickInterstitial(); }});
            overlays.push_back(std::move(full));
        }
        return overlays;
    });
}

// Changes the shared agent, not just the overlays, so it belongs after ConnectAdsAndRemoteConfig
// has installed that agent. The options are copied, altered in one field and written back, which
// keeps fill rate, latency and seed.
Platform::Draw::OverlaySources WindowOverlays() {
    const auto network = Sdk::AdNetwork::Agent();
    auto options = network->Options();
    options.InterstitialAutoCloseSeconds = 0.0;
    network->SetOptions(options);
    return {MakeAdOverlaySource(network)};
}

} // namespace Tavrin::Zimble::App
