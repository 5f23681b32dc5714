/*
 * Sends the hub's reports to a product-analytics client that is set up once, in the constructor.
 * Screens, selections and resumes have no SDK call of their own here: each becomes an event with a
 * fixed name, while user properties go to the client's own setter. The client handle is checked at
 * construction and never replaced, so the reporting methods use it without a check.
 */
#include "metrics/ProductAnalyticsMetricsAdapter.h"

#include "platform/engine/Application.h"

#include <stdexcept>

namespace Tavrin::Base::Framework::Metrics::Infrastructure {

// Only gathers the shared instance and the device identifier; the other constructor does the null
// check and the setup for both.
ProductAnalyticsMetricsAdapter::ProductAnalyticsMetricsAdapter(const std::string& apiKey)
    : ProductAnalyticsMetricsAdapter(apiKey, Platform::Sdk::ProductAnalytics::GetInstance(),
                                     Platform::Runtime::SystemInfo::DeviceUniqueIdentifier()) {}

ProductAnalyticsMetricsAdapter::ProductAnalyticsMetricsAdapter(
    const std::string& apiKey, std::shared_ptr<Platform::Sdk::ProductAnalytics> client,
    const std::string& deviceUniqueIdentifier)
    : analyticsClient(std::move(client)) {
    // Must come before the first use below. It also catches a shared instance that comes back
    // null.
    if (!analyticsClient) {
        throw std::invalid_argument("ProductAnalyticsMetricsAdapter needs a product-analytics client");
    }
    // Logging is switched on first so that it already applies while Initialize runs; the user id
    // is set only once the client has its key.
    analyticsClient->SetLogging(true);
    analyticsClient->Initialize(apiKey);
    analyticsClient->SetUserId(deviceUniqueIdentifier);
}

void ProductAnalyticsMetricsAdapter::SetUserProperties(const std::string& property,
                                                       const std::string& value) {
    analyticsClient->SetUserProperty(property, value);
}

void ProductAnalyticsMetricsAdapter::SetCurrentScreen(const std::string& screenName) {
    const Domain::Properties properties{{"screen", screenName}};
    analyticsClient->LogEvent("current_screen", properties);
}

void ProductAnalyticsMetricsAdapter::Select(const std::string& item, const std::string& type) {
    const Domain::Properties properties{{"itemId", item}, {"contentType", type}};
    analyticsClient->LogEvent("select", properties);
}

void ProductAnalyticsMetricsAdapter::Resume() {
    LogEvent("resume");
}

void ProductAnalyticsMetricsAdapter::LogEvent(const std::string& eventName) {
    // The SDK always gets a dictionary, never none.
    const Domain::Properties empty;
    analyticsClient->LogEvent(eventName, empty);
}

// The values keep their types on this path; nothing is converted to text before the client gets
// them.
void ProductAnalyticsMetricsAdapter::LogEvent(const std::string& eventName,
                                              const Domain::Properties& properties) {
    analyticsClient->LogEvent(eventName, properties);
}

} // namespace Tavrin::Base::Framework::Metrics::Infrastructure
