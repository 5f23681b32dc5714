#pragma once

#include "nativepopups/DialogResponse.h"
#include "nativepopups/RateStateRepository.h"
#include "nativepopups/ShowNativeTripleDialog.h"

#include <cstdint>
#include <memory>

namespace Tavrin::Base::Framework::Metrics::Domain {
class BaseMetrics;
}

namespace Tavrin::Base::Framework::NativePopups::Domain {

// Asks for a rating when the stored state allows it: puts up the three-button dialog, stores the
// answer, reports it as a "rateUs" selection and, on a yes, opens the store's rating page.
class TryToShowNativeRateUsPopup {
public:
    // A null baseMetrics reports nothing.
    TryToShowNativeRateUsPopup(std::shared_ptr<ShowNativeTripleDialog> showNativeTripleDialog,
                               std::shared_ptr<RateStateRepository> rateStateRepository,
                               std::int32_t sessionsToSnooze,
                               std::shared_ptr<Metrics::Domain::BaseMetrics> baseMetrics);

    // True when the dialog was asked for (the answer comes later); false when the state does not
    // allow it now.
    bool Execute();

private:
    void SaveResponse(Infrastructure::TripleDialogResponse response) const;
    void RedirectToStoreIfAccepted(Infrastructure::TripleDialogResponse response) const;

    std::shared_ptr<ShowNativeTripleDialog> showNativeTripleDialog;
    std::shared_ptr<RateStateRepository> rateStateRepository;
    std::int32_t sessionsToSnooze;
    std::shared_ptr<Metrics::Domain::BaseMetrics> baseMetrics;
};

} // namespace Tavrin::Base::Framework::NativePopups::Domain
