/*
 * Passes the question on to the shared repository at each call, so the answer is never a cached
 * count.
 */
#include "nativepopups/GetSessionCount.h"

namespace Tavrin::Base::Framework::NativePopups::Domain {

GetSessionCount::GetSessionCount(std::shared_ptr<RateStateRepository> rateStateRepository)
    : rateStateRepository(std::move(rateStateRepository)) {}

std::int32_t GetSessionCount::Execute() {
    return rateStateRepository->GetSessionCount();
}

} // namespace Tavrin::Base::Framework::NativePopups::Domain
