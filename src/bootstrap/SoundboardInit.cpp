/*
 * Brings up the soundboard layer in two steps: OnCreate gathers the configurations and builds the
 * services, then Start loads the game scene, finds the application component in it and raises the
 * loaded signal. The results sit in one Registry held by the current engine context, and the
 * static accessors read them from there, so they yield nothing useful until the matching step has
 * run. A service provider has to be set before OnCreate, because that is when it is used.
 */
#include "bootstrap/SoundboardInit.h"

#include "bootstrap/BaseInit.h"
#include "bootstrap/ConfigLookup.h"
#include "metrics/SoundboardMetrics.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineContext.h"
#include "platform/engine/Log.h"
#include "platform/rx/ReplaySubject.h"

namespace Tavrin::Soundboard::Framework::Bootstrap {

using Platform::Runtime::Ref;
using Platform::Runtime::Routine;

namespace {

struct Registry {
    std::shared_ptr<Base::Framework::Config::AppBaseConfig> appBaseConfig;
    std::shared_ptr<Config::SoundboardConfig> soundboardConfig;
    std::shared_ptr<Base::Framework::RemoteConfig::Domain::DynamicConfigService> dynamicConfigService;
    std::shared_ptr<Metrics::SoundboardMetrics> soundboardMetrics;
    Ref<Bootstrap::SoundboardApp> soundboardApp;
    std::shared_ptr<SoundboardServiceProvider> provider;
};

Registry& State() {
    return Platform::Runtime::EngineContext::Current().Get<Registry>();
}

// The running engine's, made before its first use of SoundboardInit; never completes.
struct AppLoaded {
    Platform::Rx::ReplaySubject<Platform::Rx::Unit> subject;
};
const Platform::Rx::ReplaySubject<Platform::Rx::Unit>& AppLoadedSubject() {
    return Platform::Runtime::EngineContext::Current().Get<AppLoaded>().subject;
}

} // namespace

Platform::Rx::Observable<Platform::Rx::Unit> SoundboardInit::OnAppLoaded() {
    return AppLoadedSubject();
}
std::shared_ptr<Base::Framework::Config::AppBaseConfig> SoundboardInit::AppBaseConfig() {
    return State().appBaseConfig;
}
std::shared_ptr<Config::SoundboardConfig> SoundboardInit::SoundboardConfig() {
    return State().soundboardConfig;
}
std::shared_ptr<Base::Framework::RemoteConfig::Domain::DynamicConfigService>
SoundboardInit::DynamicConfigService() {
    return State().dynamicConfigService;
}
std::shared_ptr<Metrics::SoundboardMetrics> SoundboardInit::SoundboardMetrics() {
    return State().soundboardMetrics;
}
Ref<Bootstrap::SoundboardApp> SoundboardInit::SoundboardApp() {
    return State().soundboardApp;
}

// Keeps the provider for InitializeServices, which asks it for a service during OnCreate; setting
// one later does not rebuild the service already stored.
void SoundboardInit::SetServiceProvider(std::shared_ptr<SoundboardServiceProvider> provider) {
    State().provider = std::move(provider);
}

void SoundboardInit::OnCreate() {
    (void)AppLoadedSubject();
    auto& state = State();
    // BaseInit is read at this moment and its result kept, so its configuration and metrics must
    // be ready before this component is created.
    state.appBaseConfig = Base::Framework::Bootstrap::BaseInit::AppBaseConfig();
    state.soundboardConfig = Base::Framework::Config::FindSoundboardConfig();
    InitializeServices();
}

void SoundboardInit::InitializeServices() {
    auto& state = State();
    auto defaults = std::make_shared<SoundboardRemoteConfigDefaults>();
    // Without a provider the pointer is cleared, so callers of DynamicConfigService must handle
    // null.
    state.dynamicConfigService =
        state.provider ? state.provider->CreateDynamicConfigService(defaults) : nullptr;
    state.soundboardMetrics =
        std::make_shared<Metrics::SoundboardMetrics>(Base::Framework::Bootstrap::BaseInit::BaseMetrics());
}

Routine SoundboardInit::Start() {
    // The application component lives in the scene being loaded, so the search below has to wait
    // for the load to finish.
    co_await LoadNextScene();
    auto app = FindSoundboardApp();
    // Stored before the signal, so a subscriber to OnAppLoaded can call SoundboardApp at once. If
    // the search throws, neither this nor the signal happens.
    State().soundboardApp = app;
    AppLoadedSubject().OnNext(Platform::Rx::Unit{});
}

Routine SoundboardInit::LoadNextScene() {
    const std::string scene = State().soundboardConfig->SceneToLoad;
    Platform::Runtime::Log::Info("[INFO] Attempting to load scene: " + scene + "...");
    // Additive loading keeps the scenes already open, among them the one holding this component
    // and its running routine.
    auto load = Object().GetEngine().Scenes().LoadScene(scene, Platform::Runtime::LoadSceneMode::Additive);
    co_await load;
}

Ref<Bootstrap::SoundboardApp> SoundboardInit::FindSoundboardApp() const {
    // An application component on an inactive object is not matched and ends in the same exception
    // as a missing one.
    auto app = Object().GetEngine().FindFirstActiveComponent<Bootstrap::SoundboardApp>();
    if (!app) {
        throw Base::Framework::Config::SetupException(
            "[ERROR] No `soundboardApp` found on scene! Add an object with a `SoundboardApp` component to "
            "the "
            "game scene (the one named by `SoundboardConfig.SceneToLoad`).");
    }
    return app;
}

void SoundboardInit::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<SoundboardInit>("SoundboardInit");
}

} // namespace Tavrin::Soundboard::Framework::Bootstrap
