#pragma once

#include <cstdint>

namespace Tavrin::Base::Framework::NativePopups::Domain {

// What the rate-us flow knows across restarts: the session count and the user's last answer.
class RateStateRepository {
public:
    virtual ~RateStateRepository() = default;

    virtual bool CouldRateNow() = 0;
    virtual void RateAccepted() = 0;
    virtual void RateDeclined() = 0;
    virtual void RateSnoozed(std::int32_t sessionsToSnooze) = 0;
    virtual std::int32_t GetSessionCount() = 0;
};

} // namespace Tavrin::Base::Framework::NativePopups::Domain
