#pragma once

// Replaces the global operator new with one that counts the calling thread's allocations. The
// definitions below become the program's own: include this from exactly one source file of it.
// The sanitizers bring their own operator new; under them nothing is replaced and the count stays 0.

#include "support/Sanitizers.h"

#include <cstdlib>
#include <new>

namespace TestSupport {
inline thread_local long allocations = 0;
}

#if !ZIMBLE_SANITIZED

// A matched malloc/free replacement; GCC cannot see that through the inlining.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    ++TestSupport::allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

#endif
