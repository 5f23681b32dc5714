// Reactive core speed, each case next to a hand-written baseline doing the same work
// (`BM_X` against `BM_X_Baseline`); scripts/bench prints the ratios in one table for every program.
#include "AllocationCount.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Platform::Rx;
using BenchSupport::AllocationCounter;

namespace {

// The game runs worker threads. Once a process has started one, every shared_ptr count is an
// atomic operation, so the "Threaded" cases (registered last) start one first.
void StartAThread() {
    static const bool started = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)started;
}

constexpr int Elements = 10'000'000;

// The arithmetic of the chain: select x*3, where even, scan sum. Every scanned value is handed
// to the consumer (DoNotOptimize), in the loop as in the chains, so neither side can skip it.
auto Times3 = [](int x) { return x * 3; };
auto Even = [](int x) { return (x & 1) == 0; };
auto Sum = [](long long acc, int x) { return acc + x; };

void BM_ChainTyped_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        long long acc = 0;
        for (int i = 0; i < Elements; ++i) {
            int x = Times3(i);
            if (Even(x)) {
                acc = Sum(acc, x);
                long long emitted = acc;
                benchmark::DoNotOptimize(emitted);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * Elements);
}

void BM_ChainTyped(benchmark::State& state) {
    auto chain = Range(0, Elements).Select(Times3).Where(Even).Scan(0LL, Sum);
    for (auto _ : state) {
        chain.Subscribe([](long long acc) { benchmark::DoNotOptimize(acc); });
    }
    state.SetItemsProcessed(state.iterations() * Elements);
}

void BM_ChainErased_Baseline(benchmark::State& state) {
    BM_ChainTyped_Baseline(state);
}

void BM_ChainErased(benchmark::State& state) {
    Observable<int> source = Range(0, Elements);
    Observable<int> selected = source.Select(Times3);
    Observable<int> filtered = selected.Where(Even);
    Observable<long long> scanned = filtered.Scan(0LL, Sum);
    for (auto _ : state) {
        scanned.Subscribe([](long long acc) { benchmark::DoNotOptimize(acc); });
    }
    state.SetItemsProcessed(state.iterations() * Elements);
}

void BM_ChainStdFunctions_Baseline(benchmark::State& state) {
    BM_ChainTyped_Baseline(state);
}

// The floor for an erased chain: the same stages as four std::function calls.
void BM_ChainStdFunctions(benchmark::State& state) {
    long long acc = 0;
    std::function<void(long long)> sink = [](long long v) { benchmark::DoNotOptimize(v); };
    std::function<void(int)> scan = [&](int x) { sink(acc = Sum(acc, x)); };
    std::function<void(int)> where = [&](int x) {
        if (Even(x)) {
            scan(x);
        }
    };
    std::function<void(int)> select = [&](int x) { where(Times3(x)); };
    for (auto _ : state) {
        acc = 0;
        for (int i = 0; i < Elements; ++i) {
            select(i);
        }
    }
    state.SetItemsProcessed(state.iterations() * Elements);
}

// One publication to N subscribers; the counter gives the time per delivery.
void BM_SubjectPublish_Baseline(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    long long total = 0;
    std::vector<std::function<void(int)>> handlers;
    for (int i = 0; i < n; ++i) {
        handlers.emplace_back([&total](int v) { total += v; });
    }
    int value = 0;
    for (auto _ : state) {
        for (auto& handler : handlers) {
            handler(value);
        }
        ++value;
    }
    benchmark::DoNotOptimize(total);
    state.counters["per_delivery"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SubjectPublish(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    long long total = 0;
    Subject<int> subject;
    for (int i = 0; i < n; ++i) {
        subject.Subscribe([&total](int v) { total += v; });
    }
    int value = 0;
    AllocationCounter counter(state);
    for (auto _ : state) {
        subject.OnNext(value++);
    }
    benchmark::DoNotOptimize(total);
    state.counters["per_delivery"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Subscribe to and dispose of select -> where -> scan on a subject, erased at the boundary.
void BM_SubscribeDispose(benchmark::State& state) {
    Subject<int> subject;
    Observable<long long> chain = subject.Select(Times3).Where(Even).Scan(0LL, Sum);
    AllocationCounter counter(state);
    for (auto _ : state) {
        auto subscription = chain.Subscribe([](long long v) { benchmark::DoNotOptimize(v); });
        subscription.Dispose();
    }
}

void BM_SubscribeDisposeTyped(benchmark::State& state) {
    Subject<int> subject;
    auto chain = subject.Select(Times3).Where(Even).Scan(0LL, Sum);
    AllocationCounter counter(state);
    for (auto _ : state) {
        auto subscription = chain.Subscribe([](long long v) { benchmark::DoNotOptimize(v); });
        subscription.Dispose();
    }
}

// By hand: a locked list of shared handlers, adding the composed handler and removing it again.
void BM_SubscribeDispose_Baseline(benchmark::State& state) {
    std::mutex mutex;
    std::vector<std::shared_ptr<std::function<void(int)>>> handlers;
    handlers.reserve(16);
    AllocationCounter counter(state);
    for (auto _ : state) {
        auto handler = std::make_shared<std::function<void(int)>>([acc = 0LL](int x) mutable {
            x = Times3(x);
            if (Even(x)) {
                acc = Sum(acc, x);
                benchmark::DoNotOptimize(acc);
            }
        });
        {
            std::lock_guard lock(mutex);
            handlers.push_back(handler);
        }
        std::lock_guard lock(mutex);
        std::erase(handlers, handler);
    }
}

void BM_SubscribeDisposeTyped_Baseline(benchmark::State& state) {
    BM_SubscribeDispose_Baseline(state);
}

// The same cases in a process that has started a thread, as the game is.
void BM_SubjectPublishThreaded_Baseline(benchmark::State& state) {
    StartAThread();
    BM_SubjectPublish_Baseline(state);
}
void BM_SubjectPublishThreaded(benchmark::State& state) {
    StartAThread();
    BM_SubjectPublish(state);
}
void BM_SubscribeDisposeThreaded_Baseline(benchmark::State& state) {
    StartAThread();
    BM_SubscribeDispose_Baseline(state);
}
void BM_SubscribeDisposeThreaded(benchmark::State& state) {
    StartAThread();
    BM_SubscribeDispose(state);
}
void BM_SubscribeDisposeTypedThreaded_Baseline(benchmark::State& state) {
    StartAThread();
    BM_SubscribeDispose_Baseline(state);
}
void BM_SubscribeDisposeTypedThreaded(benchmark::State& state) {
    StartAThread();
    BM_SubscribeDisposeTyped(state);
}

} // namespace

BENCHMARK(BM_ChainTyped_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainTyped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainErased_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainErased)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainStdFunctions_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChainStdFunctions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubjectPublish_Baseline)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_SubjectPublish)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_SubscribeDispose_Baseline);
BENCHMARK(BM_SubscribeDispose);
BENCHMARK(BM_SubscribeDisposeTyped_Baseline);
BENCHMARK(BM_SubscribeDisposeTyped);
// Last: once a thread was started, the process stays multi-threaded.
BENCHMARK(BM_SubjectPublishThreaded_Baseline)->Arg(1)->Arg(100);
BENCHMARK(BM_SubjectPublishThreaded)->Arg(1)->Arg(100);
BENCHMARK(BM_SubscribeDisposeThreaded_Baseline);
BENCHMARK(BM_SubscribeDisposeThreaded);
BENCHMARK(BM_SubscribeDisposeTypedThreaded_Baseline);
BENCHMARK(BM_SubscribeDisposeTypedThreaded);

BENCHMARK_MAIN();
