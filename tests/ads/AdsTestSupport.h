/*
 * Gives the ad tests a recording metrics adapter and a hub built over it: the code under test logs
 * to the hub, and the test reads the events back from the log.
 */
#pragma once

#include "metrics/BaseMetrics.h"
#include "metrics/MetricsAdapter.h"

#include <memory>
#include <string>
#include <vector>

namespace AdsTests {

// Records what reaches the hub's adapters: event names, and the "error" property when there is one.
class EventLog final : public Tavrin::Base::Framework::Metrics::Domain::MetricsAdapter {
public:
    struct Event {
        std::string Name;
        std::string Error;
        // Engine time in seconds at the call; tests subtract two of these to measure a delay.
        double Time = 0.0;
    };

    void SetUserProperties(const std::string&, const std::string&) override {}
    void SetCurrentScreen(const std::string&) override {}
    void Select(const std::string&, const std::string&) override {}
    void Resume() override {}
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name,
                  const Tavrin::Base::Framework::Metrics::Domain::Properties& properties) override;

    std::vector<std::string> Names() const;
    std::vector<Event> Events;
};

// The hub gets a shared pointer to the same log the test holds, so the test reads events through
// its own pointer.
inline std::shared_ptr<Tavrin::Base::Framework::Metrics::Domain::BaseMetrics>
HubOver(const std::shared_ptr<EventLog>& log) {
    return std::make_shared<Tavrin::Base::Framework::Metrics::Domain::BaseMetrics>(
        std::vector<std::shared_ptr<Tavrin::Base::Framework::Metrics::Domain::MetricsAdapter>>{log});
}

} // namespace AdsTests
