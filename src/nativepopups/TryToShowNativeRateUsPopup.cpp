/*
 * Runs the rate-us flow from the check of the stored state to the store page. Execute asks the
 * repository, puts up the dialog and returns; the answer then passes through two steps in order.
 * The first reports and stores it, the second opens the store after a positive answer, so the
 * choice is already recorded when the user is sent away.
 */
#include "nativepopups/TryToShowNativeRateUsPopup.h"

#include "metrics/BaseMetrics.h"
#include "nativepopups/AndroidNativePopups.h"
#include "nativepopups/AppBaseLocConsts.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace Tavrin::Base::Framework::NativePopups::Domain {

using Infrastructure::TripleDialogResponse;
using RateUs = Localization::AppBaseLocConsts::RateUs;

TryToShowNativeRateUsPopup::TryToShowNativeRateUsPopup(
    std::shared_ptr<ShowNativeTripleDialog> showNativeTripleDialog,
    std::shared_ptr<RateStateRepository> rateStateRepository, std::int32_t sessionsToSnooze,
    std::shared_ptr<Metrics::Domain::BaseMetrics> baseMetrics)
    : showNativeTripleDialog(std::move(showNativeTripleDialog)),
      rateStateRepository(std::move(rateStateRepository)), sessionsToSnooze(sessionsToSnooze),
      baseMetrics(std::move(baseMetrics)) {}

bool TryToShowNativeRateUsPopup::Execute() {
    Platform::Runtime::Log::Info(std::string("Trying to show rate, should?: ") +
                                 (rateStateRepository->CouldRateNow() ? "True" : "False"));
    // The state changes only when an answer arrives, so until then a further call can pass this
    // check too.
    if (!rateStateRepository->CouldRateNow()) {
        return false;
    }
    // The handlers hold their own copy of the fields: the answer may come after this action is gone.
    showNativeTripleDialog
        ->Execute(RateUs::Title, RateUs::Message, RateUs::Rate, RateUs::Remind, RateUs::Decline)
        .Do([self = *this](const TripleDialogResponse& response) { self.SaveResponse(response); })
        .Do([self = *this](const TripleDialogResponse& response) {
            self.RedirectToStoreIfAccepted(response);
        })
        .Subscribe();
    return true;
}

// Works on shared pointers, so it is const and the copy held by a handler writes to the same
// repository as the original. The analytics item is the enumerator's name, such as "Neutral".
void TryToShowNativeRateUsPopup::SaveResponse(TripleDialogResponse response) const {
    if (baseMetrics) {
        baseMetrics->Select(Infrastructure::ToString(response), "rateUs");
    }
    // Accepted and declined end the asking for good; a snooze only postpones it by
    // sessionsToSnooze sessions from the current count.
    switch (response) {
    case TripleDialogResponse::Positive:
        rateStateRepository->RateAccepted();
        break;
    case TripleDialogResponse::Neutral:
        rateStateRepository->RateSnoozed(sessionsToSnooze);
        break;
    case TripleDialogResponse::Negative:
        rateStateRepository->RateDeclined();
        break;
    }
}

void TryToShowNativeRateUsPopup::RedirectToStoreIfAccepted(TripleDialogResponse response) const {
    if (response != TripleDialogResponse::Positive) {
        return;
    }
    // The market scheme addresses the store app on Android directly; the id is the running
    // application's own identifier, so each build opens its own page.
    const std::string link = "market://details?id=" + Platform::Runtime::Application::Identifier();
    Platform::Runtime::Log::Info(link);
    Infrastructure::AndroidNativePopups::RedirectToAppStoreRatingPage(link);
}

} // namespace Tavrin::Base::Framework::NativePopups::Domain
