#pragma once

#include <stdexcept>

namespace Platform::Runtime {

// The error that ends what was still waiting on an engine when it stopped: per-frame streams (and
// the tweens built on them), main-thread timers of streams, web transfers.
class EngineStopped : public std::runtime_error {
public:
    EngineStopped() : std::runtime_error("The engine stopped") {}
};

} // namespace Platform::Runtime
