#pragma once

#include <stdexcept>

namespace Platform::Rx {

// First() on a stream that completed without a (matching) element.
class EmptySequenceError : public std::runtime_error {
public:
    EmptySequenceError() : std::runtime_error("Sequence contains no elements") {}
};

} // namespace Platform::Rx
