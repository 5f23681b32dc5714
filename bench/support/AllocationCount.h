#pragma once

#include <benchmark/benchmark.h>

namespace BenchSupport {

// Allocations made so far by the calling thread (the bench programs count them in operator new).
long ThreadAllocations() noexcept;

// Reports the allocations made by this thread while it lived as the "allocs" counter, per
// iteration of the state.
class AllocationCounter {
public:
    explicit AllocationCounter(benchmark::State& state) : state(state), before(ThreadAllocations()) {}
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    ~AllocationCounter() {
        state.counters["allocs"] = benchmark::Counter(static_cast<double>(ThreadAllocations() - before),
                                                      benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state;
    long before;
};

} // namespace BenchSupport
