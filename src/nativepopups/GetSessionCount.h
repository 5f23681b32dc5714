#pragma once

#include "nativepopups/RateStateRepository.h"

#include <cstdint>
#include <memory>

namespace Tavrin::Base::Framework::NativePopups::Domain {

// The session count, the current session included.
class GetSessionCount {
public:
    explicit GetSessionCount(std::shared_ptr<RateStateRepository> rateStateRepository);
    std::int32_t Execute();

private:
    std::shared_ptr<RateStateRepository> rateStateRepository;
};

} // namespace Tavrin::Base::Framework::NativePopups::Domain
