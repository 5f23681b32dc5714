/*
 * Stores each event with the engine's scaled time read during the call, so tests can check both
 * the order of events and the delay between them.
 */
#include "AdsTestSupport.h"

#include "platform/engine/Time.h"

#include <variant>

namespace AdsTests {

void EventLog::LogEvent(const std::string& name) {
    Events.push_back({name, "", Platform::Runtime::Time::ScaledTime()});
}

void EventLog::LogEvent(const std::string& name,
                        const Tavrin::Base::Framework::Metrics::Domain::Properties& properties) {
    std::string error;
    // A missing "error" property, or one that does not hold a string, leaves the text empty, as
    // for an event without properties.
    if (const auto* value = properties.Find("error");
        value != nullptr && std::holds_alternative<std::string>(*value)) {
        error = std::get<std::string>(*value);
    }
    Events.push_back({name, error, Platform::Runtime::Time::ScaledTime()});
}

std::vector<std::string> EventLog::Names() const {
    std::vector<std::string> names;
    for (const auto& event : Events) {
        names.push_back(event.Name);
    }
    return names;
}

} // namespace AdsTests
