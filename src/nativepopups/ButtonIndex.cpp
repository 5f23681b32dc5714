/*
 * Turns a popup's text answer into a checked button index, and dialog responses into words.
 * TakeButtonAnswer parses first, then checks the range; either failure logs one warning naming the
 * receiver and returns the same empty result. No state is kept between calls.
 */
#include "nativepopups/ButtonIndex.h"

#include "nativepopups/DialogResponse.h"
#include "platform/ascii/AsciiText.h"
#include "platform/engine/Log.h"

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

std::optional<std::int16_t> ParseButtonIndex(std::string_view text) {
    return Platform::Ascii::ParseDecimalInteger<std::int16_t>(text);
}

std::string QuoteAnswer(std::string_view text) {
    std::string quoted(1, '"');
    // Quote and backslash are escaped too, so one inside the answer cannot pass for the closing
    // quote.
    quoted += Platform::Runtime::Log::Escape(text, "\"\\");
    quoted += '"';
    return quoted;
}

std::optional<int> TakeButtonAnswer(std::string_view receiver, std::string_view answer, int buttonCount) {
    const auto index = ParseButtonIndex(answer);
    if (!index) {
        Platform::Runtime::Log::Warning(std::string(receiver) + ": the answer " + QuoteAnswer(answer) +
                                        " is not a button index; no button is taken");
        return std::nullopt;
    }
    // Indexes start at zero: with buttonCount 2, 0 and 1 pass, while 2 and -1 are warned about and
    // dropped.
    if (*index < 0 || *index >= buttonCount) {
        Platform::Runtime::Log::Warning(std::string(receiver) + ": no button " + std::to_string(*index) +
                                        "; the answer is ignored");
        return std::nullopt;
    }
    return *index;
}

std::string ToString(DialogResponse response) {
    switch (response) {
    case DialogResponse::Yes:
        return "Yes";
    case DialogResponse::No:
        return "No";
    }
    // Reached only by a value cast from outside the named responses, which prints as its number.
    return std::to_string(static_cast<int>(response));
}

std::string ToString(TripleDialogResponse response) {
    switch (response) {
    case TripleDialogResponse::Positive:
        return "Positive";
    case TripleDialogResponse::Neutral:
        return "Neutral";
    case TripleDialogResponse::Negative:
        return "Negative";
    }
    return std::to_string(static_cast<int>(response));
}

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
