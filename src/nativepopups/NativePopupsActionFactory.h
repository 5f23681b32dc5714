#pragma once

#include "nativepopups/GetSessionCount.h"
#include "nativepopups/RateStateRepository.h"
#include "nativepopups/ShowNativeDialog.h"
#include "nativepopups/ShowNativeMessage.h"
#include "nativepopups/ShowNativeTripleDialog.h"
#include "nativepopups/TryToShowNativeRateUsPopup.h"

#include <memory>

namespace Tavrin::Base::Framework::NativePopups::Domain {

// One shared instance of each action, built on first use. The repository behind the session count
// and the rate-us flow is built once per process, and building it counts the session. Main thread.
class NativePopupsActionFactory {
public:
    NativePopupsActionFactory() = delete;

    static std::shared_ptr<Domain::ShowNativeMessage> ShowNativeMessage();
    static std::shared_ptr<Domain::ShowNativeDialog> ShowNativeDialog();
    static std::shared_ptr<Domain::ShowNativeTripleDialog> ShowNativeTripleDialog();
    // Reads the base registry's AppBaseConfig.SessionsToSnooze and BaseMetrics once, here.
    static std::shared_ptr<Domain::TryToShowNativeRateUsPopup> TryToShowNativeRateUsPopup();
    static std::shared_ptr<Domain::GetSessionCount> GetSessionCount();

    // Tests: every slot empty again, as at process start.
    static void Reset();

private:
    static std::shared_ptr<Domain::RateStateRepository> RateStateRepository();
};

} // namespace Tavrin::Base::Framework::NativePopups::Domain
