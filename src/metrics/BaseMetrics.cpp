/*
 * Fans each report out to the adapters, one after another on the calling thread. The advertising
 * methods only choose an event name and go through LogEvent, or through LogFailure when there is
 * an error text, so they follow the same path as the general reports. The adapter list is fixed at
 * construction and is the only state, which means that calls need no particular order.
 */
#include "metrics/BaseMetrics.h"

#include <algorithm>

namespace Tavrin::Base::Framework::Metrics::Domain {

namespace {

// The filter has to run before the member is initialised, because metricsAdapters is const and
// cannot be trimmed afterwards. The loops below rely on it: they dereference each handle without a
// null check. The order of the remaining adapters is kept, and an empty list is valid and makes
// every report do nothing.
std::vector<std::shared_ptr<MetricsAdapter>>
WithoutEmpty(std::vector<std::shared_ptr<MetricsAdapter>> adapters) {
    std::erase_if(adapters, [](const auto& adapter) { return adapter == nullptr; });
    return adapters;
}

} // namespace

BaseMetrics::BaseMetrics(std::vector<std::shared_ptr<MetricsAdapter>> adapters)
    : metricsAdapters(WithoutEmpty(std::move(adapters))) {}

// No earlier focus state is remembered, so two calls with true in a row resume the adapters twice.
void BaseMetrics::OnAppFocusChanged(bool hasFocus) {
    if (!hasFocus) {
        return;
    }
    for (const auto& adapter : metricsAdapters) {
        adapter->Resume();
    }
}

void BaseMetrics::SetCurrentScreen(const std::string& screenName) {
    for (const auto& adapter : metricsAdapters) {
        adapter->SetCurrentScreen(screenName);
    }
}

void BaseMetrics::Select(const std::string& item, const std::string& type) {
    for (const auto& adapter : metricsAdapters) {
        adapter->Select(item, type);
    }
}

void BaseMetrics::LogEvent(const std::string& eventName) {
    for (const auto& adapter : metricsAdapters) {
        adapter->LogEvent(eventName);
    }
}

void BaseMetrics::LogEvent(const std::string& eventName, const Properties& properties) {
    for (const auto& adapter : metricsAdapters) {
        adapter->LogEvent(eventName, properties);
    }
}

// Puts the error text under the key "error" and sends it as an ordinary event.
// BannerLoadFailed("timeout"), for example, reaches each adapter as "mon_banner_load_failed" with
// {"error": "timeout"}. An empty text is still sent as a pair.
void BaseMetrics::LogFailure(const std::string& eventName, const std::string& error) {
    // A fresh dictionary per report.
    const Properties properties{{"error", error}};
    LogEvent(eventName, properties);
}

void BaseMetrics::BannerRequested() {
    LogEvent("mon_banner_requested");
}
void BaseMetrics::BannerLoaded() {
    LogEvent("mon_banner_loaded");
}
void BaseMetrics::BannerLoadFailed(const std::string& error) {
    LogFailure("mon_banner_load_failed", error);
}
void BaseMetrics::InterstitialRequested() {
    LogEvent("mon_interstitial_requested");
}
void BaseMetrics::InterstitialLoaded() {
    LogEvent("mon_interstitial_loaded");
}
void BaseMetrics::InterstitialLoadFailed(const std::string& error) {
    LogFailure("mon_interstitial_load_failed", error);
}
void BaseMetrics::InterstitialSkipped() {
    LogEvent("mon_interstitial_skipped");
}
void BaseMetrics::InterstitialShowed() {
    LogEvent("mon_interstitial_showed");
}
// Unlike the load failures, a failed show has no error text, so it takes the overload without
// properties.
void BaseMetrics::InterstitialShowFailed() {
    LogEvent("mon_interstitial_show_failed");
}
void BaseMetrics::RewardedVideoRequested() {
    LogEvent("mon_rewardedvideo_requested");
}
void BaseMetrics::RewardedVideoLoaded() {
    LogEvent("mon_rewardedvideo_loaded");
}
void BaseMetrics::RewardedVideoLoadFailed(const std::string& error) {
    LogFailure("mon_rewardedvideo_load_failed", error);
}
void BaseMetrics::RewardedVideoShowed() {
    LogEvent("mon_rewardedvideo_showed");
}
void BaseMetrics::RewardedVideoShowFailed() {
    LogEvent("mon_rewardedvideo_show_failed");
}
void BaseMetrics::RewardedVideoReward() {
    LogEvent("mon_rewardedvideo_reward");
}

} // namespace Tavrin::Base::Framework::Metrics::Domain
