/*
 * Turns the network's lasting events into the handlers passed with each request or show. The
 * constructor subscribes once; later calls only store their handlers in the shared Handlers object
 * and then tell the network to act, and the matching event picks up whatever is stored at that
 * time. Separate subscriptions turn the same events into debug texts, which Callback publishes
 * through OnCallback. Each subscription records its own removal, and the destructor runs them all.
 */
#include "ads/MediationAds.h"

#include "platform/rx/Scheduler.h"

namespace Tavrin::Base::Framework::Ads::Infrastructure {

namespace Sdk = Platform::Sdk;

// The null network makes the other constructor fall back to the shared Agent().
MediationAds::MediationAds(bool debugMode, const std::string& appKey, bool enableRewardedVideos)
    : MediationAds(debugMode, appKey, enableRewardedVideos, nullptr) {}

// The network can be passed in, which allows another one to stand in for the shared agent.
// Handlers and agent are set in the initializer list because the Initialize methods in the body
// use both.
MediationAds::MediationAds(bool debug, const std::string& appKey, bool enableRewardedVideos,
                           std::shared_ptr<Sdk::AdNetwork> network)
    : handlers(std::make_shared<Handlers>()), agent(network ? std::move(network) : Sdk::AdNetwork::Agent()) {
    debugMode = debug;
    agent->Init(appKey, {Sdk::AdUnit::Interstitial, Sdk::AdUnit::Banner});
    if (enableRewardedVideos) {
        agent->Init(appKey, {Sdk::AdUnit::RewardedVideo});
    }
    if (debugMode) {
        agent->ValidateIntegration();
        agent->SetAdaptersDebug(true);
    }
    InitializeBanners();
    InitializeInterstitials();
}

// The debug subscriptions capture this, so they must be removed before the object goes. This body
// runs before the members are destroyed, so the agent and its events can still be reached.
MediationAds::~MediationAds() {
    for (const auto& remove : unsubscribe) {
        remove();
    }
}

// Every subscription should go through here, since one added directly would not be removed by the
// destructor. The removal refers to the network's own event object, not to a copy, so that object
// has to stay in place until the destructor has run.
template <class Event, class Handler>
void MediationAds::Subscribe(Event& event, Handler handler) {
    const int id = event.Add(std::move(handler));
    unsubscribe.push_back([&event, id] { event.Remove(id); });
}

// Code 5 with the description "No fill" gives "5(5) No fill". This text is what the onFailedToLoad
// handlers receive.
std::string MediationAds::FailureText(const Sdk::AdError& error) {
    return std::to_string(error.Code) + "(" + std::to_string(error.Code) + ") " + error.Description;
}

std::string MediationAds::DebugText(const std::string& identifier) {
    return identifier + "()";
}

// For the identifier "onX", code 5 and "No fill" the result is "onX(error.code=5;
// error.description=No fill; error.errorCode=5)".
std::string MediationAds::DebugText(const std::string& identifier, const Sdk::AdError& error) {
    return identifier + "(error.code=" + std::to_string(error.Code) +
           "; error.description=" + error.Description + "; error.errorCode=" + std::to_string(error.Code) +
           ")";
}

// The loaded and load-failed events are subscribed twice: once for the debug text and once for the
// stored handler. The second kind captures only a weak reference to Handlers, so it does nothing
// once they are gone.
void MediationAds::InitializeBanners() {
    auto& events = agent->Events();
    std::weak_ptr<Handlers> weak = handlers;
    // The identifier is copied while subscribing, so the returned lambda does not need the event
    // again. It fits only events without arguments; the load failure below carries an error and
    // gets its own lambda.
    const auto plain = [this](const Sdk::AdEvent<>& event) {
        return [this, id = event.Identifier()] { Callback(DebugText(id)); };
    };
    Subscribe(events.OnBannerAdLoadedEvent, plain(events.OnBannerAdLoadedEvent));
    Subscribe(events.OnBannerAdLoadFailedEvent,
              [this, id = events.OnBannerAdLoadFailedEvent.Identifier()](const Sdk::AdError& error) {
                  Callback(DebugText(id, error));
              });
    Subscribe(events.OnBannerAdClickedEvent, plain(events.OnBannerAdClickedEvent));
    Subscribe(events.OnBannerAdScreenPresentedEvent, plain(events.OnBannerAdScreenPresentedEvent));
    Subscribe(events.OnBannerAdScreenDismissedEvent, plain(events.OnBannerAdScreenDismissedEvent));
    Subscribe(events.OnBannerAdLeftApplicationEvent, plain(events.OnBannerAdLeftApplicationEvent));
    Subscribe(events.OnBannerAdLoadedEvent, [weak] {
        if (const auto current = weak.lock()) {
            // A copy: the handler may make a new request, which replaces the field.
            const auto handler = current->onBannerAdLoaded;
            handler();
        }
    });
    Subscribe(events.OnBannerAdLoadFailedEvent, [weak](const Sdk::AdError& error) {
        if (const auto current = weak.lock()) {
            // Copied for the same reason as above: a failure handler may also start a request,
            // which would overwrite the function while it is running.
            const auto handler = current->onBannerAdLoadFailed;
            handler(FailureText(error));
        }
    });
}

void MediationAds::InitializeInterstitials() {
    auto& events = agent->Events();
    std::weak_ptr<Handlers> weak = handlers;
    const auto plain = [this](const Sdk::AdEvent<>& event) {
        return [this, id = event.Identifier()] { Callback(DebugText(id)); };
    };
    // The counterpart of plain for events that carry an error, shared here by the load and show
    // failures.
    const auto failure = [this](const Sdk::AdEvent<const Sdk::AdError&>& event) {
        return [this, id = event.Identifier()](const Sdk::AdError& error) { Callback(DebugText(id, error)); };
    };
    Subscribe(events.OnInterstitialAdReadyEvent, plain(events.OnInterstitialAdReadyEvent));
    Subscribe(events.OnInterstitialAdLoadFailedEvent, failure(events.OnInterstitialAdLoadFailedEvent));
    Subscribe(events.OnInterstitialAdShowSucceededEvent, plain(events.OnInterstitialAdShowSucceededEvent));
    Subscribe(events.OnInterstitialAdShowFailedEvent, failure(events.OnInterstitialAdShowFailedEvent));
    Subscribe(events.OnInterstitialAdClickedEvent, plain(events.OnInterstitialAdClickedEvent));
    Subscribe(events.OnInterstitialAdOpenedEvent, plain(events.OnInterstitialAdOpenedEvent));
    Subscribe(events.OnInterstitialAdClosedEvent, plain(events.OnInterstitialAdClosedEvent));
    Subscribe(events.OnInterstitialAdReadyEvent, [weak] {
        if (const auto current = weak.lock()) {
            const auto handler = current->onInterstitialAdReady;
            handler();
        }
    });
    Subscribe(events.OnInterstitialAdLoadFailedEvent, [weak](const Sdk::AdError& error) {
        if (const auto current = weak.lock()) {
            const auto handler = current->onInterstitialAdLoadFailed;
            handler(FailureText(error));
        }
    });
    Subscribe(events.OnInterstitialAdShowSucceededEvent, [weak] {
        if (const auto current = weak.lock()) {
            // This copy matters in practice: the handler that AutoRequestAdsService passes asks
            // for the next interstitial before it returns.
            const auto handler = current->onInterstitialAdShowSucceeded;
            handler();
        }
    });
}

// Moves each text to the main thread, so observers of OnCallback need no locking of their own
// against events raised on other threads. With a main thread present the text arrives later,
// through the scheduler, and not during the event.
void MediationAds::Callback(const std::string& text) {
    // The scheduled work holds this copy instead of this, so a text still queued when the object
    // is destroyed does not touch it.
    auto subject = callbackSubject;
    if (!Platform::Rx::Scheduler::HasMainThread()) {
        // No game loop to move to: there is only this thread.
        subject.OnNext(text);
        return;
    }
    Platform::Rx::Scheduler::MainThread()->Schedule([subject, text] { subject.OnNext(text); });
}

Platform::Rx::Observable<std::string> MediationAds::OnCallback() {
    // Hands out only the observing side, so callers cannot push texts of their own.
    return callbackSubject.AsObservable();
}

bool MediationAds::DebugEnabled() {
    return debugMode;
}

// There is one slot per outcome, not a queue: a second request made before the first is answered
// replaces its handlers, and the first caller hears nothing. The slots are filled before the load
// starts so that an answer raised during the call finds them.
void MediationAds::RequestBanner(Domain::AdHandler onLoaded, Domain::AdFailureHandler onFailedToLoad) {
    handlers->onBannerAdLoaded = std::move(onLoaded);
    handlers->onBannerAdLoadFailed = std::move(onFailedToLoad);
    agent->LoadBanner(Sdk::BannerSize::Adaptive, Sdk::BannerPosition::Bottom);
}

void MediationAds::ShowBanner() {
    agent->DisplayBanner();
}

void MediationAds::HideBanner() {
    agent->HideBanner();
}

// Follows the same rule as RequestBanner: store both handlers first, then load.
void MediationAds::RequestInterstitial(Domain::AdHandler onLoaded, Domain::AdFailureHandler onFailedToLoad) {
    handlers->onInterstitialAdReady = std::move(onLoaded);
    handlers->onInterstitialAdLoadFailed = std::move(onFailedToLoad);
    agent->LoadInterstitial();
}

bool MediationAds::IsInterstitialLoaded() {
    return agent->IsInterstitialReady();
}

void MediationAds::ShowInterstitial(Domain::AdHandler onOpening, Domain::AdHandler onClosed) {
    // Called directly and without a test for empty, so the caller must pass a real function. It
    // runs before the network is asked to show anything.
    onOpening();
    handlers->onInterstitialAdShowSucceeded = std::move(onClosed);
    agent->ShowInterstitial();
}

void MediationAds::RequestRewarded(Domain::AdHandler, Domain::AdFailureHandler) {}

bool MediationAds::IsRewardedLoaded() {
    return false;
}

void MediationAds::ShowRewarded(Domain::AdHandler, Domain::AdHandler, Domain::AdHandler) {}

} // namespace Tavrin::Base::Framework::Ads::Infrastructure
