#pragma once

#include "metrics/MetricsAdapter.h"

#include <memory>
#include <string>
#include <vector>

namespace Tavrin::Base::Framework::Metrics::Domain {

// The one reporter of the app: hands every call to each adapter in list order, and turns the
// advertising catalogue into "mon_" events. A failure raised by an adapter is not caught, so the
// adapters after it miss that call.
class BaseMetrics {
public:
    // Empty handles in the list are left out.
    explicit BaseMetrics(std::vector<std::shared_ptr<MetricsAdapter>> adapters);

    // Gaining focus resumes every adapter; losing it reports nothing.
    void OnAppFocusChanged(bool hasFocus);

    void SetCurrentScreen(const std::string& screenName);
    void Select(const std::string& item, const std::string& type);
    void LogEvent(const std::string& eventName);
    void LogEvent(const std::string& eventName, const Properties& properties);

    void BannerRequested();
    void BannerLoaded();
    void BannerLoadFailed(const std::string& error);
    void InterstitialRequested();
    void InterstitialLoaded();
    void InterstitialLoadFailed(const std::string& error);
    void InterstitialSkipped();
    void InterstitialShowed();
    void InterstitialShowFailed();
    void RewardedVideoRequested();
    void RewardedVideoLoaded();
    void RewardedVideoLoadFailed(const std::string& error);
    void RewardedVideoShowed();
    void RewardedVideoShowFailed();
    void RewardedVideoReward();

    const std::vector<std::shared_ptr<MetricsAdapter>>& Adapters() const { return metricsAdapters; }

private:
    void LogFailure(const std::string& eventName, const std::string& error);

    const std::vector<std::shared_ptr<MetricsAdapter>> metricsAdapters;
};

} // namespace Tavrin::Base::Framework::Metrics::Domain
