/*
 * Holds the English title, message and three button labels that the rate-us flow hands to the
 * three-button dialog; being compile-time constants, they need no loading or set-up.
 */
#pragma once

namespace Tavrin::Base::Framework::Localization {

// The base framework's fixed texts.
struct AppBaseLocConsts {
    struct RateUs {
        static constexpr const char* Title = "Enjoying the app?";
        static constexpr const char* Message =
            "Please take a moment to give us some feedback and support future updates!";
        static constexpr const char* Rate = "Yes, sure!";
        static constexpr const char* Remind = "Maybe later";
        static constexpr const char* Decline = "Never";
    };
};

} // namespace Tavrin::Base::Framework::Localization
