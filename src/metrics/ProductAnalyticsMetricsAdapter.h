#pragma once

#include "metrics/MetricsAdapter.h"
#include "platform/sdk/ProductAnalytics.h"

#include <memory>
#include <string>

namespace Tavrin::Base::Framework::Metrics::Infrastructure {

// Every report becomes a named product-analytics event with a property dictionary.
class ProductAnalyticsMetricsAdapter final : public Domain::MetricsAdapter {
public:
    // The SDK's shared instance, logging on, initialised with the key, user id = the device identifier.
    explicit ProductAnalyticsMetricsAdapter(const std::string& apiKey);
    // The same with a given client and device identifier (tests, other hosts).
    ProductAnalyticsMetricsAdapter(const std::string& apiKey,
                                   std::shared_ptr<Platform::Sdk::ProductAnalytics> client,
                                   const std::string& deviceUniqueIdentifier);

    void SetUserProperties(const std::string& property, const std::string& value) override;
    // "current_screen" with {"screen": screenName}.
    void SetCurrentScreen(const std::string& screenName) override;
    // "select" with {"itemId": item, "contentType": type}.
    void Select(const std::string& item, const std::string& type) override;
    // "resume" with an empty dictionary.
    void Resume() override;
    void LogEvent(const std::string& eventName) override;
    void LogEvent(const std::string& eventName, const Domain::Properties& properties) override;

private:
    std::shared_ptr<Platform::Sdk::ProductAnalytics> analyticsClient;
};

} // namespace Tavrin::Base::Framework::Metrics::Infrastructure
