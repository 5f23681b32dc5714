#pragma once

#include "bootstrap/ILoaderView.h"
#include "platform/engine/Component.h"

#include <cstdint>

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Base::Framework::Loader::Delivery {

// The on-screen indicator: its object is shown while at least one operation runs.
class LoaderView final : public Platform::Runtime::Component, public Domain::ILoaderView {
public:
    void OnCreate() override;
    void Begin() override;
    void End() override;

    std::int32_t InProgress() const { return inProgress; }

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void SetActiveIfNeeded();
    void Show();
    void Hide();

    // Not clamped: an unmatched End drives it below zero.
    std::int32_t inProgress = 0;
};

} // namespace Tavrin::Base::Framework::Loader::Delivery
