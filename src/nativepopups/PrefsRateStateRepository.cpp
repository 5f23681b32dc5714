/*
 * Keeps the rate-us state under three preference keys: the session count, the last answer and the
 * session at which a snooze ends. Construction raises the count, and the other methods read or
 * write the preferences directly. Whether the dialog may be shown follows from the stored answer
 * and, after a snooze, from comparing the count with the snooze's end.
 */
#include "nativepopups/PrefsRateStateRepository.h"

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

#include <algorithm>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

using Platform::Runtime::PlayerPrefs;

namespace {
// The sum is formed in 64 bits, where two 32-bit values cannot overflow, and then clamped:
// 2147483647 + 1 stays 2147483647.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    const auto sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
} // namespace

PrefsRateStateRepository::PrefsRateStateRepository() {
    IncreaseSessionCount();
}

void PrefsRateStateRepository::IncreaseSessionCount() {
    PlayerPrefs::SetInt(Key_SessionCount, SaturatingAdd(GetSessionCount(), 1));
}

// Reads the raw stored value rather than using GetInt, so that an absent count (0, silent) can be
// told from a damaged one (0, with a warning).
std::int32_t PrefsRateStateRepository::GetSessionCount() {
    const auto stored = PlayerPrefs::Store()->Get(Key_SessionCount);
    if (!stored) {
        return 0;
    }
    if (const auto* count = std::get_if<int>(&*stored); count && *count >= 0) {
        return *count;
    }
    // A negative count, a fraction, a number too large for an integer or a text: damaged, and read
    // as absent like any value of the wrong kind. Counting a session writes a sound value over it.
    const std::string shown = std::visit(
        [](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return "\"" + value + "\"";
            } else {
                // The classic locale keeps digits and decimal point the same in the log whatever
                // the global locale is.
                std::ostringstream text;
                text.imbue(std::locale::classic());
                text << value;
                return text.str();
            }
        },
        *stored);
    Platform::Runtime::Log::Warning(std::string("Rate state: the stored session count ") + shown +
                                    " is damaged; sessions are counted again from 0");
    return 0;
}

bool PrefsRateStateRepository::CouldRateNow() {
    const std::int32_t state = PlayerPrefs::GetInt(Key_RateState, 0);
    if (state == NeverRated) {
        return true;
    }
    if (state == Declined || state == Accepted) {
        return false;
    }
    // Snoozed, and any value outside the known states.
    return GetSessionCount() >= PlayerPrefs::GetInt(Key_RateSnoozedUntilSession, 0);
}

void PrefsRateStateRepository::RateAccepted() {
    PlayerPrefs::SetInt(Key_RateState, Accepted);
}

void PrefsRateStateRepository::RateDeclined() {
    PlayerPrefs::SetInt(Key_RateState, Declined);
}

// Snoozing at session 5 for 3 sessions stores 8: CouldRateNow answers false in sessions 6 and 7
// and true from session 8. A length of 0 allows the dialog again at once.
void PrefsRateStateRepository::RateSnoozed(std::int32_t sessionsToSnooze) {
    PlayerPrefs::SetInt(Key_RateState, Snoozed);
    PlayerPrefs::SetInt(Key_RateSnoozedUntilSession, SaturatingAdd(GetSessionCount(), sessionsToSnooze));
}

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
