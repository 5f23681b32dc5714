#pragma once

#include <stdexcept>

namespace Tavrin::Base::Utils::collections {

// Indexed read of a key that the map does not hold.
class KeyNotFoundException : public std::out_of_range {
public:
    KeyNotFoundException() : std::out_of_range("The given key was not present in the map.") {}
};

// Two groupings (or entries that must be unique) with equal keys.
class DuplicateKeyException : public std::invalid_argument {
public:
    DuplicateKeyException() : std::invalid_argument("An item with the same key has already been added.") {}
};

// A map changed while its live key collection was being walked.
class CollectionModifiedException : public std::logic_error {
public:
    CollectionModifiedException()
        : std::logic_error("Collection was modified; enumeration operation may not execute.") {}
};

} // namespace Tavrin::Base::Utils::collections
