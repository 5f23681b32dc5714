#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace Platform::Sdk {

// An ad network's refusal: a numeric code and a text.
struct AdError {
    int Code = 0;
    std::string Description;
};

// Error codes of the local network.
struct AdErrorCodes {
    static constexpr int NotInitialized = 508;
    static constexpr int NoFill = 509;
    static constexpr int NoAdToShow = 520;
    static constexpr int ShowInProgress = 521;
};

enum class AdUnit { Interstitial, Banner, RewardedVideo };
const char* AdUnitName(AdUnit unit);

enum class BannerSize { Banner, Large, Rectangle, Adaptive };
enum class BannerPosition { Top, Bottom };

// One event of the network: handlers in the order they were added. Raised on the main thread.
template <class... Args>
class AdEvent {
public:
    explicit AdEvent(std::string identifier) : identifier(std::move(identifier)) {}
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    // "AdNetworkEvents.<name>".
    const std::string& Identifier() const { return identifier; }

    int Add(std::function<void(Args...)> handler) {
        std::lock_guard lock(mutex);
        handlers.emplace(++lastId, std::move(handler));
        return lastId;
    }
    void Remove(int id) {
        std::lock_guard lock(mutex);
        handlers.erase(id);
    }
    void Raise(Args... args) const {
        std::vector<std::function<void(Args...)>> current;
        {
            std::lock_guard lock(mutex);
            for (const auto& [id, handler] : handlers) {
                current.push_back(handler);
            }
        }
        for (const auto& handler : current) {
            handler(args...);
        }
    }

private:
    std::string identifier;
    mutable std::mutex mutex;
    std::map<int, std::function<void(Args...)>> handlers;
    int lastId = 0;
};

// The events the network raises, grouped like the SDK groups them.
struct AdNetworkEvents {
    AdEvent<> OnBannerAdLoadedEvent{"AdNetworkEvents.OnBannerAdLoadedEvent"};
    AdEvent<const AdError&> OnBannerAdLoadFailedEvent{"AdNetworkEvents.OnBannerAdLoadFailedEvent"};
    AdEvent<> OnBannerAdClickedEvent{"AdNetworkEvents.OnBannerAdClickedEvent"};
    AdEvent<> OnBannerAdScreenPresentedEvent{"AdNetworkEvents.OnBannerAdScreenPresentedEvent"};
    AdEvent<> OnBannerAdScreenDismissedEvent{"AdNetworkEvents.OnBannerAdScreenDismissedEvent"};
    AdEvent<> OnBannerAdLeftApplicationEvent{"AdNetworkEvents.OnBannerAdLeftApplicationEvent"};

    AdEvent<> OnInterstitialAdReadyEvent{"AdNetworkEvents.OnInterstitialAdReadyEvent"};
    AdEvent<const AdError&> OnInterstitialAdLoadFailedEvent{
        "AdNetworkEvents.OnInterstitialAdLoadFailedEvent"};
    AdEvent<> OnInterstitialAdShowSucceededEvent{"AdNetworkEvents.OnInterstitialAdShowSucceededEvent"};
    AdEvent<const AdError&> OnInterstitialAdShowFailedEvent{
        "AdNetworkEvents.OnInterstitialAdShowFailedEvent"};
    AdEvent<> OnInterstitialAdClickedEvent{"AdNetworkEvents.OnInterstitialAdClickedEvent"};
    AdEvent<> OnInterstitialAdOpenedEvent{"AdNetworkEvents.OnInterstitialAdOpenedEvent"};
    AdEvent<> OnInterstitialAdClosedEvent{"AdNetworkEvents.OnInterstitialAdClosedEvent"};

    AdEvent<bool> OnRewardedVideoAvailabilityChangedEvent{
        "AdNetworkEvents.OnRewardedVideoAvailabilityChangedEvent"};
    AdEvent<> OnRewardedVideoAdOpenedEvent{"AdNetworkEvents.OnRewardedVideoAdOpenedEvent"};
    AdEvent<> OnRewardedVideoAdRewardedEvent{"AdNetworkEvents.OnRewardedVideoAdRewardedEvent"};
    AdEvent<> OnRewardedVideoAdClosedEvent{"AdNetworkEvents.OnRewardedVideoAdClosedEvent"};
    AdEvent<const AdError&> OnRewardedVideoAdShowFailedEvent{
        "AdNetworkEvents.OnRewardedVideoAdShowFailedEvent"};
};

struct AdNetworkOptions {
    // Share of load requests that get an ad, 0 to 1.
    double FillRate = 1.0;
    // Game-clock seconds from a load request to its answer.
    double LatencySeconds = 1.0;
    // Seeds the fill draws: the same seed gives the same answers in the same order.
    std::uint32_t Seed = 1;
    // Game-clock seconds after which a shown interstitial closes by itself; 0: it stays until closed.
    double InterstitialAutoCloseSeconds = 0.0;
};

// What the front end draws for the network.
struct BannerView {
    std::string Text;
    BannerPosition Position = BannerPosition::Bottom;
};
struct InterstitialView {
    std::string Title;
    std::string Message;
    bool Rewarded = false;
};

// The local ad network behind the mediation adapter. Loads answer after a latency on the game
// clock with the configured fill; a shown interstitial is an overlay until it is closed. Every event
// is raised on the engine's main thread, never inside the call that caused it. Main thread only,
// except the read-only queries.
class AdNetwork : public std::enable_shared_from_this<AdNetwork> {
public:
    static constexpr const char* NetworkName = "LocalNetwork";

    explicit AdNetwork(AdNetworkOptions options = {});

    // The process's shared agent (created on first use with default options).
    static std::shared_ptr<AdNetwork> Agent();
    static void SetAgent(std::shared_ptr<AdNetwork> agent);

    void SetOptions(const AdNetworkOptions& options);
    AdNetworkOptions Options() const;
    AdNetworkEvents& Events() { return events; }

    // Starts the given units; may be called again with more units.
    void Init(const std::string& appKey, const std::vector<AdUnit>& units);
    bool IsInitialized(AdUnit unit) const;
    // Logs what the integration looks like (key present, units, network adapters).
    void ValidateIntegration();
    // Network adapters log every event they raise.
    void SetAdaptersDebug(bool enabled);
    bool AdaptersDebug() const;
    void OnApplicationPause(bool isPaused);
    bool IsApplicationPaused() const;

    void LoadBanner(BannerSize size, BannerPosition position);
    void DisplayBanner();
    void HideBanner();
    bool IsBannerLoaded() const;
    bool IsBannerVisible() const;

    void LoadInterstitial();
    bool IsInterstitialReady() const;
    void ShowInterstitial();
    bool IsInterstitialShowing() const;

    void LoadRewardedVideo();
    bool IsRewardedVideoAvailable() const;
    void ShowRewardedVideo();

    // The viewer's controls: close the shown interstitial (or rewarded video), tap it, tap the banner.
    void CloseInterstitial();
    void ClickInterstitial();
    void ClickBanner();

    // What is on screen now.
    std::optional<BannerView> CurrentBanner() const;
    std::optional<InterstitialView> CurrentInterstitial() const;

    // Load requests made so far, per unit (diagnostics and tests).
    int LoadRequests(AdUnit unit) const;

private:
    enum class Showing { None, Interstitial, Rewarded };

    bool DrawFill();
    void Later(double seconds, std::function<void(AdNetwork&)> work);
    template <class... Args>
    void Raise(const AdEvent<Args...>& event, std::type_identity_t<Args>... args);
    void EndShow();

    mutable std::mutex mutex;
    AdNetworkOptions options;
    std::mt19937 random;
    AdNetworkEvents events;
    std::set<AdUnit> initialized;
    bool hasAppKey = false;
    bool adaptersDebug = false;
    bool paused = false;
    bool bannerLoaded = false;
    bool bannerVisible = false;
    BannerPosition bannerPosition = BannerPosition::Bottom;
    bool interstitialReady = false;
    bool rewardedAvailable = false;
    Showing showing = Showing::None;
    std::uint64_t showSerial = 0;
    std::map<AdUnit, int> loadRequests;
};

} // namespace Platform::Sdk
