/*
 * Passes on the test support's counter, so callers need not include CountingNew.h.
 */
#include "AllocationCount.h"

#include "support/CountingNew.h"

long BenchSupport::ThreadAllocations() noexcept {
    return TestSupport::allocations;
}
