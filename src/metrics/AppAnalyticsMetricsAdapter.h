#pragma once

#include "metrics/MetricsAdapter.h"
#include "platform/sdk/AppAnalytics.h"

#include <memory>
#include <string>

namespace Tavrin::Base::Framework::Metrics::Infrastructure {

// Reports through the app-analytics SDK: its current screen, its predefined select-content and
// app-open events, and text parameters (numbers in the invariant shortest form).
class AppAnalyticsMetricsAdapter final : public Domain::MetricsAdapter {
public:
    // Uses the SDK's shared instance at each call.
    AppAnalyticsMetricsAdapter() = default;
    // Uses the given instance (tests, other hosts).
    explicit AppAnalyticsMetricsAdapter(std::shared_ptr<Platform::Sdk::AppAnalytics> sdk);

    void SetUserProperties(const std::string& property, const std::string& value) override;
    // Screen class: the application identifier.
    void SetCurrentScreen(const std::string& screenName) override;
    void Select(const std::string& item, const std::string& type) override;
    void Resume() override;
    void LogEvent(const std::string& eventName) override;
    void LogEvent(const std::string& eventName, const Domain::Properties& properties) override;

private:
    std::shared_ptr<Platform::Sdk::AppAnalytics> Sdk() const;

    std::shared_ptr<Platform::Sdk::AppAnalytics> sdk;
};

} // namespace Tavrin::Base::Framework::Metrics::Infrastructure
