/*
 * Builds the app-wide services when the boot component is created, keeps them in one shared
 * registry and then loads the next scene. The service provider has to be set before OnCreate,
 * which reads the settings and asks the provider for the ad and cloud services. Start relies on
 * those settings for the scene name. Later focus and pause events are passed on to the metrics and
 * the provider found in the registry.
 */
#include "bootstrap/BaseInit.h"

#include "bootstrap/ConfigLookup.h"
#include "bootstrap/DummyLoaderView.h"
#include "bootstrap/LoaderView.h"
#include "metrics/AppAnalyticsMetricsAdapter.h"
#include "metrics/BaseMetrics.h"
#include "metrics/ProductAnalyticsMetricsAdapter.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineContext.h"
#include "platform/engine/Log.h"

namespace Tavrin::Base::Framework::Bootstrap {

namespace Metrics = Base::Framework::Metrics;
using Platform::Runtime::Routine;

namespace {

// Looked up by type in the current EngineContext, so the static accessors and the component share
// one instance without a global variable.
struct Registry {
    std::shared_ptr<Config::AppBaseConfig> appBaseConfig;
    std::shared_ptr<Metrics::Domain::BaseMetrics> baseMetrics;
    std::shared_ptr<Ads::Domain::AdShower> adShower;
    Platform::Rx::Observable<std::string> onAdDebugCallback;
    std::shared_ptr<Cloud::Infrastructure::CloudAppAdapter> cloudApp;
    std::shared_ptr<Loader::Domain::ILoaderView> loaderView;
    std::shared_ptr<BaseServiceProvider> provider;
};

Registry& State() {
    return Platform::Runtime::EngineContext::Current().Get<Registry>();
}

// The registry hands out plain service pointers; a scene indicator is reached through its handle
// so that a destroyed indicator is skipped instead of touched.
class SceneLoaderView final : public Loader::Domain::ILoaderView {
public:
    explicit SceneLoaderView(Platform::Runtime::Ref<Loader::Delivery::LoaderView> view)
        : view(std::move(view)) {}
    void Begin() override {
        if (view) {
            view->Begin();
        }
    }
    void End() override {
        if (view) {
            view->End();
        }
    }

private:
    Platform::Runtime::Ref<Loader::Delivery::LoaderView> view;
};

} // namespace

std::shared_ptr<Config::AppBaseConfig> BaseInit::AppBaseConfig() {
    return State().appBaseConfig;
}
std::shared_ptr<Metrics::Domain::BaseMetrics> BaseInit::BaseMetrics() {
    return State().baseMetrics;
}
std::shared_ptr<Ads::Domain::AdShower> BaseInit::AdShower() {
    return State().adShower;
}
Platform::Rx::Observable<std::string> BaseInit::OnAdDebugCallback() {
    return State().onAdDebugCallback;
}
std::shared_ptr<Cloud::Infrastructure::CloudAppAdapter> BaseInit::CloudApp() {
    return State().cloudApp;
}

// The first read decides. If no LoaderView is active at that moment, the dummy is kept, even when
// a later scene brings a real one.
std::shared_ptr<Loader::Domain::ILoaderView> BaseInit::LoaderView() {
    auto& state = State();
    if (!state.loaderView) {
        state.loaderView = FindLoaderView();
    }
    return state.loaderView;
}

// Never returns null: with no engine, or no active view, callers get the dummy and can call Begin
// and End without a check.
std::shared_ptr<Loader::Domain::ILoaderView> BaseInit::FindLoaderView() {
    if (auto* engine = Platform::Runtime::Engine::CurrentOrNull()) {
        if (auto view = engine->FindFirstActiveComponent<Loader::Delivery::LoaderView>()) {
            return std::make_shared<SceneLoaderView>(view);
        }
    }
    return std::make_shared<Loader::Infrastructure::DummyLoaderView>();
}

// Replacing the provider rebuilds nothing: the ad and cloud services already in the registry stay
// until InitializeServices runs again, while pause events go to the new provider at once. Null
// removes it.
void BaseInit::SetServiceProvider(std::shared_ptr<BaseServiceProvider> provider) {
    State().provider = std::move(provider);
}

std::shared_ptr<BaseServiceProvider> BaseInit::ServiceProvider() {
    return State().provider;
}

void BaseInit::OnCreate() {
    // Has to come first, because InitializeServices dereferences the settings. If the lookup
    // throws SetupException, no service is built.
    State().appBaseConfig = Config::FindAppBaseConfig();
    InitializeServices();
}

void BaseInit::InitializeServices() {
    auto& state = State();
    const auto& config = state.appBaseConfig;
    // The hub calls its adapters in this order.
    std::vector<std::shared_ptr<Metrics::Domain::MetricsAdapter>> adapters{
        std::make_shared<Metrics::Infrastructure::ProductAnalyticsMetricsAdapter>(
            config->ProductAnalyticsApiKey),
        std::make_shared<Metrics::Infrastructure::AppAnalyticsMetricsAdapter>(),
    };
    // Made before the ad services, since CreateAds is handed this hub.
    state.baseMetrics = std::make_shared<Metrics::Domain::BaseMetrics>(std::move(adapters));

    // Holding its own reference keeps the provider alive through both create calls, even if the
    // registry's pointer is replaced meanwhile.
    const auto provider = state.provider;
    BaseServiceProvider::AdServices ads;
    if (provider) {
        ads = provider->CreateAds(config, state.baseMetrics);
    }
    // Assigned with or without a provider, so a run without one overwrites earlier ad services
    // with empty values instead of leaving them in place.
    state.onAdDebugCallback = ads.OnAdDebugCallback;
    state.adShower = ads.AdShower;
    state.cloudApp = provider ? provider->CreateCloudApp() : nullptr;
}

Routine BaseInit::Start() {
    co_await UnloadAdditionalEditorScenes();
    co_await LoadNextScene();
}

Routine BaseInit::UnloadAdditionalEditorScenes() {
    // Device builds have no editor scenes to drop: one frame, nothing else.
    co_await Platform::Runtime::NextFrame{};
}

Routine BaseInit::LoadNextScene() {
    // A copy of the name, kept in the coroutine across the wait.
    const std::string scene = State().appBaseConfig->SceneToLoad;
    Platform::Runtime::Log::Info("[INFO] Attempting to load scene: " + scene + "...");
    // Additive keeps the boot scene, and this component with it, loaded beside the new scene.
    auto load = Object().GetEngine().Scenes().LoadScene(scene, Platform::Runtime::LoadSceneMode::Additive);
    co_await load;
}

void BaseInit::OnApplicationFocus(bool hasFocus) {
    // Null until OnCreate has built the metrics; a focus change before that is dropped.
    if (const auto metrics = State().baseMetrics) {
        metrics->OnAppFocusChanged(hasFocus);
    }
}

void BaseInit::OnApplicationPause(bool isPaused) {
    // Needs the provider only, so a pause is forwarded even before the services exist.
    if (const auto provider = State().provider) {
        provider->OnApplicationPause(isPaused);
    }
}

void BaseInit::Register(Platform::Runtime::ComponentRegistry& registry) {
    // Scene files refer to the component by this text, so the two must stay the same.
    registry.Register<BaseInit>("BaseInit");
}

} // namespace Tavrin::Base::Framework::Bootstrap
