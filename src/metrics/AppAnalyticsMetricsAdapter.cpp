/*
 * Turns the hub's reports into calls on the app-analytics SDK. User properties and screens go
 * straight to the matching SDK method, while Select and Resume pick a predefined event name and
 * pass through the LogEvent overloads. Every path fetches its SDK handle from Sdk() at the moment
 * of the call, so the optional instance from construction is the only state.
 */
#include "metrics/AppAnalyticsMetricsAdapter.h"

#include "platform/engine/Application.h"

#include <vector>

namespace Tavrin::Base::Framework::Metrics::Infrastructure {

using Platform::Sdk::AppAnalytics;

AppAnalyticsMetricsAdapter::AppAnalyticsMetricsAdapter(std::shared_ptr<AppAnalytics> instance)
    : sdk(std::move(instance)) {}

// A null handle given to the explicit constructor acts like the default constructor: the shared
// instance is looked up again for each report and not stored.
std::shared_ptr<AppAnalytics> AppAnalyticsMetricsAdapter::Sdk() const {
    return sdk ? sdk : AppAnalytics::GetInstance();
}

void AppAnalyticsMetricsAdapter::SetUserProperties(const std::string& property, const std::string& value) {
    Sdk()->SetUserProperty(property, value);
}

void AppAnalyticsMetricsAdapter::SetCurrentScreen(const std::string& screenName) {
    Sdk()->SetCurrentScreen(screenName, Platform::Runtime::Application::Identifier());
}

void AppAnalyticsMetricsAdapter::Select(const std::string& item, const std::string& type) {
    const Domain::Properties properties{{std::string(AppAnalytics::ParameterContentType), type},
                                        {std::string(AppAnalytics::ParameterItemId), item}};
    LogEvent(std::string(AppAnalytics::EventSelectContent), properties);
}

void AppAnalyticsMetricsAdapter::Resume() {
    LogEvent(std::string(AppAnalytics::EventAppOpen));
}

void AppAnalyticsMetricsAdapter::LogEvent(const std::string& eventName) {
    Sdk()->LogEvent(eventName);
}

void AppAnalyticsMetricsAdapter::LogEvent(const std::string& eventName,
                                          const Domain::Properties& properties) {
    std::vector<AppAnalytics::Parameter> parameters;
    parameters.reserve(properties.Size());
    for (const auto& [key, value] : properties) {
        // The SDK parameters hold text only, so a 32-bit integer 3 leaves here as "3". Parameters
        // keep the insertion order of the properties.
        parameters.push_back({key, Platform::Sdk::ToInvariantText(value)});
    }
    Sdk()->LogEvent(eventName, parameters);
}

} // namespace Tavrin::Base::Framework::Metrics::Infrastructure
