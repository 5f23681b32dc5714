#pragma once

#include "platform/sdk/Properties.h"

#include <string>

namespace Tavrin::Base::Framework::Metrics::Domain {

// Text keys to text, 32-bit integer, 32-bit float, boolean or double values, in insertion order.
using Properties = Platform::Sdk::Properties;
using PropertyValue = Platform::Sdk::PropertyValue;

// One analytics service as the hub sees it.
class MetricsAdapter {
public:
    virtual ~MetricsAdapter() = default;

    virtual void SetUserProperties(const std::string& property, const std::string& value) = 0;
    virtual void SetCurrentScreen(const std::string& screenName) = 0;
    // The user chose an item of a kind.
    virtual void Select(const std::string& item, const std::string& type) = 0;
    // The app came back to the foreground.
    virtual void Resume() = 0;
    virtual void LogEvent(const std::string& eventName) = 0;
    // The caller's dictionary itself, never a copy.
    virtual void LogEvent(const std::string& eventName, const Properties& properties) = 0;
};

} // namespace Tavrin::Base::Framework::Metrics::Domain
