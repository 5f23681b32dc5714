#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long allocations = 0;
}

// A matched malloc/free replacement; GCC cannot see that through the inlining.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    ++allocations;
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

long BenchSupport::ThreadAllocations() noexcept {
    return allocations;
}
