#pragma once

#include "nativepopups/RateStateRepository.h"

#include <cstdint>

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

// The rate-us state in the engine's stored preferences. It keeps nothing itself, so every instance
// sees the same state; constructing one counts a session.
class PrefsRateStateRepository final : public Domain::RateStateRepository {
public:
    static constexpr const char* Key_SessionCount = "sc";
    static constexpr const char* Key_RateState = "rs";
    static constexpr const char* Key_RateSnoozedUntilSession = "rss";

    static constexpr std::int32_t NeverRated = 0;
    static constexpr std::int32_t Declined = 1;
    static constexpr std::int32_t Accepted = 2;
    static constexpr std::int32_t Snoozed = 3;

    PrefsRateStateRepository();

    bool CouldRateNow() override;
    void RateAccepted() override;
    void RateDeclined() override;
    // The session from which the dialog may be asked again: count + sessionsToSnooze, held to the
    // 32-bit range instead of wrapping.
    void RateSnoozed(std::int32_t sessionsToSnooze) override;
    std::int32_t GetSessionCount() override;

private:
    void IncreaseSessionCount();
};

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
