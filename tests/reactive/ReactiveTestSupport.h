/*
 * Gives the reactive tests an engine they step by hand and a recorder that turns a stream into
 * values and counters to compare.
 */
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/rx/Observable.h"

#include <exception>
#include <gtest/gtest.h>
#include <vector>

namespace ReactiveTest {

// One headless engine per test, its log captured.
class EngineFixture : public ::testing::Test {
protected:
    void Step(double delta, int times = 1) {
        for (int i = 0; i < times; ++i) {
            engine.Step(delta);
        }
    }

    // Declared before the engine, so it is built first and destroyed last and covers the engine's
    // whole life.
    Platform::Runtime::ScopedLogCapture log;
    Platform::Runtime::Engine engine;
};

// Everything one subscription saw.
template <class T>
struct Recorded {
    std::vector<T> values;
    int completions = 0;
    int errors = 0;
    Platform::Rx::Disposable subscription;
};

// The handlers share ownership of the record, so it stays valid for elements that arrive after the
// caller has dropped its pointer. It exists before Subscribe, which lets it catch elements sent
// during that call.
template <class T>
std::shared_ptr<Recorded<T>> Record(const Platform::Rx::Observable<T>& source) {
    auto r = std::make_shared<Recorded<T>>();
    r->subscription = source.Subscribe([r](const T& v) { r->values.push_back(v); },
                                       [r](std::exception_ptr) { ++r->errors; }, [r] { ++r->completions; });
    return r;
}

} // namespace ReactiveTest
