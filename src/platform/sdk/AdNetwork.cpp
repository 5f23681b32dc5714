/*
 * Simulates an ad network inside the process: loads succeed or fail by a seeded random draw, and
 * shows and clicks only change state and raise events. Public calls change state under the mutex,
 * release it and queue their answer through Later, which hands it to the engine. The answer then
 * raises events with the mutex free, so handlers may call back in. One showing value covers
 * interstitials and rewarded videos, so they exclude each other.
 */
#include "platform/sdk/AdNetwork.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/InstanceSlot.h"

#include <cmath>

namespace Platform::Sdk {

namespace {

// These overloads format an event's arguments for the log line in Raise, which picks one by
// argument list: an error gives its code and text, no argument gives empty brackets.
std::string ErrorText(const AdError& error) {
    std::string text = "(";
    text.append(std::to_string(error.Code)).append(", ").append(error.Description).append(")");
    return text;
}
std::string ErrorText() {
    return "()";
}
std::string ErrorText(bool available) {
    return available ? "(true)" : "(false)";
}

} // namespace

const char* AdUnitName(AdUnit unit) {
    switch (unit) {
    case AdUnit::Interstitial:
        return "interstitial";
    case AdUnit::Banner:
        return "banner";
    case AdUnit::RewardedVideo:
        return "rewardedvideo";
    }
    // Reached for a value outside the enumerators, for instance one cast from an integer.
    return "unknown";
}

// Inside the initialisers, options names the parameter and not the member, so the seed does not
// depend on the order in which members are declared.
AdNetwork::AdNetwork(AdNetworkOptions options) : options(options), random(options.Seed) {}

std::shared_ptr<AdNetwork> AdNetwork::Agent() {
    return InstanceSlot<AdNetwork>::GetOrMake();
}

// Answers still pending for the replaced agent are dropped once nothing else owns it, because
// Later holds only a weak pointer.
void AdNetwork::SetAgent(std::shared_ptr<AdNetwork> agent) {
    InstanceSlot<AdNetwork>::Exchange(std::move(agent));
}

void AdNetwork::SetOptions(const AdNetworkOptions& value) {
    std::lock_guard lock(mutex);
    options = value;
    // Restarts the random sequence, so setting the same seed again repeats the same fill results.
    // Loads already requested keep the result and latency they were given.
    random.seed(value.Seed);
}

AdNetworkOptions AdNetwork::Options() const {
    std::lock_guard lock(mutex);
    return options;
}

void AdNetwork::Init(const std::string& appKey, const std::vector<AdUnit>& units) {
    std::string names;
    {
        std::lock_guard lock(mutex);
        // Once a key has been given, a later Init without one does not clear this. Units add up
        // across calls in the same way.
        hasAppKey = hasAppKey || !appKey.empty();
        for (const auto unit : units) {
            initialized.insert(unit);
            if (!names.empty()) {
                names.append(", ");
            }
            // Lists the units of this call, including repeats, while the set keeps one entry per
            // unit.
            names.append(AdUnitName(unit));
        }
    }
    // The key is a credential of the publisher's account: never logged.
    Runtime::Log::Info(std::string(NetworkName) + ": init " +
                       (appKey.empty() ? "without an app key" : "with an app key") + ", units: " + names);
}

bool AdNetwork::IsInitialized(AdUnit unit) const {
    std::lock_guard lock(mutex);
    return initialized.contains(unit);
}

// Copies the state under the lock and logs afterwards. VERIFIED for the key means that some Init
// call passed a non-empty one; its content is not checked.
void AdNetwork::ValidateIntegration() {
    std::string units;
    bool keyed = false;
    {
        std::lock_guard lock(mutex);
        keyed = hasAppKey;
        for (const auto unit : initialized) {
            if (!units.empty()) {
                units.append(", ");
            }
            units.append(AdUnitName(unit));
        }
    }
    Runtime::Log::Info("--------------- Integration check ---------------");
    Runtime::Log::Info(std::string("App key: ") + (keyed ? "VERIFIED" : "MISSING"));
    Runtime::Log::Info("Ad units: " + (units.empty() ? std::string("none") : units));
    Runtime::Log::Info(std::string("Adapter ") + NetworkName + ": VERIFIED");
    Runtime::Log::Info("-------------------------------------------------");
}

void AdNetwork::SetAdaptersDebug(bool enabled) {
    std::lock_guard lock(mutex);
    adaptersDebug = enabled;
}

bool AdNetwork::AdaptersDebug() const {
    std::lock_guard lock(mutex);
    return adaptersDebug;
}

void AdNetwork::OnApplicationPause(bool isPaused) {
    std::lock_guard lock(mutex);
    paused = isPaused;
}

bool AdNetwork::IsApplicationPaused() const {
    std::lock_guard lock(mutex);
    return paused;
}

// Draws from the shared generator and reads options, so the caller must hold the mutex.
bool AdNetwork::DrawFill() {
    // 24 random bits: the same fraction on every standard library.
    const double draw = static_cast<double>(random() >> 8) / 16777216.0;
    // The draw is at least 0 and below 1, so a rate of 1 fills every request and a rate of 0 none.
    // A raw value of 2147483648 becomes 8388608 after the shift and 0.5 after the division, which
    // fills at a rate of 0.6 but not at 0.5.
    return draw < options.FillRate;
}

// Hands work to the engine to run after the delay. Without an engine the work is dropped together
// with the state changes inside it, so a load requested then never becomes ready.
void AdNetwork::Later(double seconds, std::function<void(AdNetwork&)> work) {
    auto* engine = Runtime::Engine::CurrentOrNull();
    if (engine == nullptr) {
        Runtime::Log::Warning(std::string(NetworkName) + ": no game runtime, the answer is dropped");
        return;
    }
    // A weak pointer keeps a queued answer from prolonging the network's life. It also means the
    // object must be owned by a shared_ptr, or the lock below finds nothing and the work is
    // skipped.
    std::weak_ptr<AdNetwork> weak = weak_from_this();
    auto run = [weak, work = std::move(work)] {
        if (const auto self = weak.lock()) {
            work(*self);
        }
    };
    // Written as a negation so that NaN also lands here, along with zero and negative delays;
    // isfinite adds infinity.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        engine->Post(std::move(run));
    } else {
        engine->ScheduleOnMainThread(seconds, std::move(run));
    }
}

// The argument types are deduced from the event alone, so a caller can pass a braced AdError or a
// bool that converts. Call it with the mutex released: AdaptersDebug takes it, and handlers may
// call other methods that do.
template <class... Args>
void AdNetwork::Raise(const AdEvent<Args...>& event, std::type_identity_t<Args>... args) {
    if (AdaptersDebug()) {
        Runtime::Log::Info(std::string(NetworkName) + " adapter: " + event.Identifier() + ErrorText(args...));
    }
    event.Raise(args...);
}

void AdNetwork::LoadBanner(BannerSize, BannerPosition position) {
    bool ready = false;
    bool fill = false;
    double latency = 0.0;
    {
        std::lock_guard lock(mutex);
        ++loadRequests[AdUnit::Banner];
        ready = initialized.contains(AdUnit::Banner);
        // The outcome is settled at request time, so an Init that follows does not rescue this
        // load. An uninitialised unit skips the draw and leaves the random sequence where it was.
        fill = ready && DrawFill();
        latency = options.LatencySeconds;
        // Takes effect at once, so a banner that is already loaded moves before the new load is
        // answered.
        bannerPosition = position;
    }
    Later(latency, [ready, fill](AdNetwork& self) {
        if (!ready) {
            self.Raise(self.events.OnBannerAdLoadFailedEvent,
                       AdError{AdErrorCodes::NotInitialized, "Banner unit not initialized"});
        } else if (!fill) {
            self.Raise(self.events.OnBannerAdLoadFailedEvent, AdError{AdErrorCodes::NoFill, "No fill"});
        } else {
            {
                std::lock_guard lock(self.mutex);
                // Set before the event is raised, so a handler that asks IsBannerLoaded gets true.
                // The failure branches leave an earlier loaded banner in place.
                self.bannerLoaded = true;
            }
            self.Raise(self.events.OnBannerAdLoadedEvent);
        }
    });
}

// Works before a load has finished: the flag is kept, and CurrentBanner starts to return the
// banner once it is loaded.
void AdNetwork::DisplayBanner() {
    std::lock_guard lock(mutex);
    bannerVisible = true;
}

void AdNetwork::HideBanner() {
    std::lock_guard lock(mutex);
    bannerVisible = false;
}

bool AdNetwork::IsBannerLoaded() const {
    std::lock_guard lock(mutex);
    return bannerLoaded;
}

// Reports the display flag alone, which can be true with no banner loaded; CurrentBanner tests
// both.
bool AdNetwork::IsBannerVisible() const {
    std::lock_guard lock(mutex);
    return bannerVisible;
}

// Follows the same steps as LoadBanner: count the request, settle the outcome under the lock,
// answer after the latency. A failed load leaves an interstitial that is already ready untouched.
void AdNetwork::LoadInterstitial() {
    bool ready = false;
    bool fill = false;
    double latency = 0.0;
    {
        std::lock_guard lock(mutex);
        ++loadRequests[AdUnit::Interstitial];
        ready = initialized.contains(AdUnit::Interstitial);
        fill = ready && DrawFill();
        latency = options.LatencySeconds;
    }
    Later(latency, [ready, fill](AdNetwork& self) {
        if (!ready) {
            self.Raise(self.events.OnInterstitialAdLoadFailedEvent,
                       AdError{AdErrorCodes::NotInitialized, "Interstitial unit not initialized"});
        } else if (!fill) {
            self.Raise(self.events.OnInterstitialAdLoadFailedEvent, AdError{AdErrorCodes::NoFill, "No fill"});
        } else {
            {
                std::lock_guard lock(self.mutex);
                self.interstitialReady = true;
            }
            self.Raise(self.events.OnInterstitialAdReadyEvent);
        }
    });
}

bool AdNetwork::IsInterstitialReady() const {
    std::lock_guard lock(mutex);
    return interstitialReady;
}

// Claims the screen under the lock and reports through queued events, so a second call made before
// the opened event arrives is already refused.
void AdNetwork::ShowInterstitial() {
    std::optional<AdError> refusal;
    double autoClose = 0.0;
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex);
        // Tested first, so a call during a running ad reports ShowInProgress even when no further
        // interstitial is ready.
        if (showing != Showing::None) {
            refusal = AdError{AdErrorCodes::ShowInProgress, "An ad is already showing"};
        } else if (!interstitialReady) {
            refusal = AdError{AdErrorCodes::NoAdToShow, "No ads to show"};
        } else {
            // Showing uses the loaded ad up; another load is needed before the next show.
            interstitialReady = false;
            showing = Showing::Interstitial;
            // Gives this show its own number, by which the auto-close timer recognises it.
            serial = ++showSerial;
            autoClose = options.InterstitialAutoCloseSeconds;
        }
    }
    if (refusal) {
        Later(0.0, [error = *refusal](AdNetwork& self) {
            self.Raise(self.events.OnInterstitialAdShowFailedEvent, error);
        });
        return;
    }
    Later(0.0, [](AdNetwork& self) {
        self.Raise(self.events.OnInterstitialAdOpenedEvent);
        self.Raise(self.events.OnInterstitialAdShowSucceededEvent);
    });
    // With a value of zero or less the ad stays until CloseInterstitial is called.
    if (autoClose > 0.0) {
        Later(autoClose, [serial](AdNetwork& self) {
            bool same = false;
            {
                std::lock_guard lock(self.mutex);
                // Without the serial an old timer could close a newer ad. If show 1 is closed by
                // hand and show 2 starts, the timer of show 1 finds showSerial at 2 and does
                // nothing.
                same = self.showSerial == serial && self.showing != Showing::None;
            }
            if (same) {
                self.CloseInterstitial();
            }
        });
    }
}

// Also true during a rewarded video, since it tests for any kind of ad.
bool AdNetwork::IsInterstitialShowing() const {
    std::lock_guard lock(mutex);
    return showing != Showing::None;
}

void AdNetwork::LoadRewardedVideo() {
    bool fill = false;
    double latency = 0.0;
    {
        std::lock_guard lock(mutex);
        ++loadRequests[AdUnit::RewardedVideo];
        // An uninitialised unit and a missed draw both end as false, with no separate error event
        // as the other formats have.
        fill = initialized.contains(AdUnit::RewardedVideo) && DrawFill();
        latency = options.LatencySeconds;
    }
    Later(latency, [fill](AdNetwork& self) {
        {
            std::lock_guard lock(self.mutex);
            // Overwrites the earlier value, so unlike a failed interstitial load, a failed one
            // here withdraws a video that was available. The event follows even when the value has
            // not changed.
            self.rewardedAvailable = fill;
        }
        self.Raise(self.events.OnRewardedVideoAvailabilityChangedEvent, fill);
    });
}

bool AdNetwork::IsRewardedVideoAvailable() const {
    std::lock_guard lock(mutex);
    return rewardedAvailable;
}

void AdNetwork::ShowRewardedVideo() {
    bool started = false;
    double autoClose = 0.0;
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex);
        // Both conditions must hold to start. Whichever fails, the caller gets the same NoAdToShow
        // error, where ShowInterstitial tells the two cases apart.
        if (showing == Showing::None && rewardedAvailable) {
            rewardedAvailable = false;
            showing = Showing::Rewarded;
            serial = ++showSerial;
            // Rewarded videos share the interstitial's auto-close time.
            autoClose = options.InterstitialAutoCloseSeconds;
            started = true;
        }
    }
    if (!started) {
        Later(0.0, [](AdNetwork& self) {
            self.Raise(self.events.OnRewardedVideoAdShowFailedEvent,
                       AdError{AdErrorCodes::NoAdToShow, "No ads to show"});
        });
        return;
    }
    Later(0.0, [](AdNetwork& self) {
        self.Raise(self.events.OnRewardedVideoAdOpenedEvent);
        // Starting the video used it up, so listeners hear after the opened event that none is
        // available.
        self.Raise(self.events.OnRewardedVideoAvailabilityChangedEvent, false);
    });
    if (autoClose > 0.0) {
        Later(autoClose, [serial](AdNetwork& self) {
            bool same = false;
            {
                std::lock_guard lock(self.mutex);
                // The same serial check as for interstitials: a timer left over from an earlier
                // show does not end this one.
                same = self.showSerial == serial && self.showing == Showing::Rewarded;
            }
            if (same) {
                self.CloseInterstitial();
            }
        });
    }
}

// Closes whichever kind of ad is showing; the auto-close timers of both kinds end here too.
void AdNetwork::CloseInterstitial() {
    Showing was = Showing::None;
    {
        std::lock_guard lock(mutex);
        // Reading and resetting under one lock means that of two closes, by hand and by timer,
        // just one sees the ad and raises its events.
        was = showing;
        showing = Showing::None;
    }
    if (was == Showing::Interstitial) {
        Later(0.0, [](AdNetwork& self) { self.Raise(self.events.OnInterstitialAdClosedEvent); });
    } else if (was == Showing::Rewarded) {
        // A video watched to its close earns the reward.
        Later(0.0, [](AdNetwork& self) {
            // Raised before the closed event, so a handler for closing can already count on the
            // reward.
            self.Raise(self.events.OnRewardedVideoAdRewardedEvent);
            self.Raise(self.events.OnRewardedVideoAdClosedEvent);
        });
    }
}

void AdNetwork::ClickInterstitial() {
    // The check takes the mutex and releases it again. The click is judged now, and its event
    // still arrives if the ad closes in the meantime.
    if (IsInterstitialShowing()) {
        Later(0.0, [](AdNetwork& self) {
            self.Raise(self.events.OnInterstitialAdClickedEvent);
            Runtime::Log::Info(std::string(NetworkName) + ": the advertiser's page would open now");
        });
    }
}

void AdNetwork::ClickBanner() {
    if (!IsBannerVisible()) {
        return;
    }
    Later(0.0, [](AdNetwork& self) {
        self.Raise(self.events.OnBannerAdClickedEvent);
        Runtime::Log::Info(std::string(NetworkName) + ": the advertiser's page would open now");
        self.Raise(self.events.OnBannerAdLeftApplicationEvent);
    });
}

std::optional<BannerView> AdNetwork::CurrentBanner() const {
    std::lock_guard lock(mutex);
    // Needs both flags, so hiding the banner keeps it loaded and a later DisplayBanner brings it
    // back without a new load.
    if (!bannerLoaded || !bannerVisible) {
        return std::nullopt;
    }
    // The strip carries an "Ad" chip of its own: the text is the advertiser's.
    return BannerView{"Zimble Pro: all sounds, no ads", bannerPosition};
}

// Returns the view by value, built from the state at the time of the call, so the caller holds no
// reference into the network. An empty result means no ad is showing.
std::optional<InterstitialView> AdNetwork::CurrentInterstitial() const {
    std::lock_guard lock(mutex);
    if (showing == Showing::None) {
        return std::nullopt;
    }
    if (showing == Showing::Rewarded) {
        return InterstitialView{"Rewarded video", "Watch to the end to earn your reward.", true};
    }
    return InterstitialView{"Advertisement", "A word from our sponsor.", false};
}

// Counts load calls, including those that failed or came before Init.
int AdNetwork::LoadRequests(AdUnit unit) const {
    std::lock_guard lock(mutex);
    // Uses find because the method is const and the subscript operator would insert an entry for a
    // unit that was not requested.
    const auto found = loadRequests.find(unit);
    return found == loadRequests.end() ? 0 : found->second;
}

} // namespace Platform::Sdk
