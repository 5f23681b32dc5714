#pragma once

#include "bootstrap/AppBaseConfig.h"
#include "bootstrap/BaseServiceProvider.h"
#include "bootstrap/ILoaderView.h"
#include "platform/engine/Component.h"
#include "platform/rx/Observable.h"

#include <memory>
#include <string>

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Base::Framework::Bootstrap {

// Composition root of the base framework, in the boot scene "appbase": builds the app-wide
// services, publishes them in the registry below, then loads the next scene additively.
class BaseInit final : public Platform::Runtime::Component {
public:
    static constexpr const char* Version = "1.9.13";

    // Registry: written only here, never cleared; empty until the creation step has run.
    static std::shared_ptr<Config::AppBaseConfig> AppBaseConfig();
    static std::shared_ptr<Metrics::Domain::BaseMetrics> BaseMetrics();
    static std::shared_ptr<Ads::Domain::AdShower> AdShower();
    static Platform::Rx::Observable<std::string> OnAdDebugCallback();
    static std::shared_ptr<Cloud::Infrastructure::CloudAppAdapter> CloudApp();
    // Found (or made) on the first read, then kept for good.
    static std::shared_ptr<Loader::Domain::ILoaderView> LoaderView();

    static void SetServiceProvider(std::shared_ptr<BaseServiceProvider> provider);
    static std::shared_ptr<BaseServiceProvider> ServiceProvider();

    void OnCreate() override;
    Platform::Runtime::Routine Start() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool isPaused) override;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void InitializeServices();
    Platform::Runtime::Routine UnloadAdditionalEditorScenes();
    Platform::Runtime::Routine LoadNextScene();
    static std::shared_ptr<Loader::Domain::ILoaderView> FindLoaderView();
};

} // namespace Tavrin::Base::Framework::Bootstrap
