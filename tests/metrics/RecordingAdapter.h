#pragma once

#include "metrics/MetricsAdapter.h"

#include <memory>
#include <string>
#include <vector>

// Writes every call, tagged with its adapter's name, into a log shared by several adapters so the
// fan-out order shows; keeps a copy of each dictionary and the address it arrived at.
struct RecordedCall {
    std::string Adapter;
    std::string Call;
    Tavrin::Base::Framework::Metrics::Domain::Properties Properties;
    const void* PropertiesAddress = nullptr;
};

class RecordingAdapter final : public Tavrin::Base::Framework::Metrics::Domain::MetricsAdapter {
public:
    using Properties = Tavrin::Base::Framework::Metrics::Domain::Properties;

    RecordingAdapter(std::string name, std::shared_ptr<std::vector<RecordedCall>> calls)
        : name(std::move(name)), calls(std::move(calls)) {}

    void SetUserProperties(const std::string& property, const std::string& value) override {
        Add("SetUserProperties(" + property + "," + value + ")");
    }
    void SetCurrentScreen(const std::string& screenName) override {
        Add("SetCurrentScreen(" + screenName + ")");
    }
    void Select(const std::string& item, const std::string& type) override {
        Add("Select(" + item + "," + type + ")");
    }
    void Resume() override { Add("Resume()"); }
    void LogEvent(const std::string& eventName) override { Add("LogEvent(" + eventName + ")"); }
    void LogEvent(const std::string& eventName, const Properties& properties) override {
        Add("LogEvent(" + eventName + ",{})", properties, &properties);
    }

private:
    void Add(std::string call, Properties properties = {}, const void* address = nullptr) {
        calls->push_back({name, std::move(call), std::move(properties), address});
    }

    std::string name;
    std::shared_ptr<std::vector<RecordedCall>> calls;
};
