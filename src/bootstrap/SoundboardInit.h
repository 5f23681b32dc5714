#pragma once

#include "bootstrap/AppBaseConfig.h"
#include "bootstrap/SoundboardApp.h"
#include "bootstrap/SoundboardConfig.h"
#include "bootstrap/SoundboardServiceProvider.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Unit.h"

#include <memory>

namespace Platform::Runtime {
class ComponentRegistry;
}
namespace Tavrin::Soundboard::Framework::Metrics {
class SoundboardMetrics;
}

namespace Tavrin::Soundboard::Framework::Bootstrap {

// Composition root of the soundboard framework: builds remote configuration and the per-game
// statistics, loads the game scene, registers its SoundboardApp and raises OnAppLoaded.
class SoundboardInit final : public Platform::Runtime::Component {
public:
    static constexpr const char* Version = "1.3.6";

    // Replaying: a late subscriber still gets the one Unit.
    static Platform::Rx::Observable<Platform::Rx::Unit> OnAppLoaded();
    static std::shared_ptr<Base::Framework::Config::AppBaseConfig> AppBaseConfig();
    static std::shared_ptr<Config::SoundboardConfig> SoundboardConfig();
    static std::shared_ptr<Base::Framework::RemoteConfig::Domain::DynamicConfigService>
    DynamicConfigService();
    static std::shared_ptr<Metrics::SoundboardMetrics> SoundboardMetrics();
    static Platform::Runtime::Ref<Bootstrap::SoundboardApp> SoundboardApp();

    static void SetServiceProvider(std::shared_ptr<SoundboardServiceProvider> provider);

    void OnCreate() override;
    Platform::Runtime::Routine Start() override;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void InitializeServices();
    Platform::Runtime::Routine LoadNextScene();
    Platform::Runtime::Ref<Bootstrap::SoundboardApp> FindSoundboardApp() const;
};

} // namespace Tavrin::Soundboard::Framework::Bootstrap
