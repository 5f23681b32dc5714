// Cost of one frame: an empty scene, and 1,000 objects with one trivial per-frame component each,
// against a hand loop making the same 1,000 virtual calls.

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace Platform::Runtime;

namespace {

constexpr int ObjectCount = 1000;

class Ticker : public Component {
public:
    void Update() override { benchmark::DoNotOptimize(++ticks); }
    long long ticks = 0;
};

// The same virtual call outside the engine. With a single implementation the compiler would know
// every Tickable is a PlainTicker and inline the increment, leaving no call to compare with; the
// idle one, made at run time, keeps the call virtual as it is in the engine.
class Tickable {
public:
    virtual ~Tickable() = default;
    virtual void Update() = 0;
};
class PlainTicker final : public Tickable {
public:
    void Update() override { benchmark::DoNotOptimize(++ticks); }
    long long ticks = 0;
};
class IdleTicker final : public Tickable {
public:
    void Update() override {}
};

void BM_StepEmptyScene(benchmark::State& state) {
    Log::SetSinks({});
    Engine engine;
    for (auto _ : state) {
        engine.Step(1.0 / 60.0);
    }
}
BENCHMARK(BM_StepEmptyScene);

void BM_Step1000Objects(benchmark::State& state) {
    Log::SetSinks({});
    Engine engine;
    for (int i = 0; i < ObjectCount; ++i) {
        engine.CreateObject("ticker")->AddComponent<Ticker>();
    }
    engine.Step(1.0 / 60.0); // Start runs once, outside the measurement
    for (auto _ : state) {
        engine.Step(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_Step1000Objects);

void BM_Step1000Objects_Baseline(benchmark::State& state) {
    // Allocated one by one like the components, so memory layout is comparable.
    std::vector<std::unique_ptr<Tickable>> tickers;
    for (int i = 0; i < ObjectCount; ++i) {
        tickers.push_back(std::make_unique<PlainTicker>());
    }
    IdleTicker idle;
    benchmark::DoNotOptimize(&idle);
    std::vector<Tickable*> list;
    for (auto& t : tickers) {
        list.push_back(t.get());
    }
    for (auto _ : state) {
        for (Tickable* t : list) {
            t->Update();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_Step1000Objects_Baseline);

} // namespace

BENCHMARK_MAIN();
