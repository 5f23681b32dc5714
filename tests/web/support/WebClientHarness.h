#pragma once

// An engine stepped like a game loop for the web client tests; the engine's own main-thread
// scheduler (which lets go of the engine when it ends) runs the hand-overs.

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Scheduler.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace WebTestSupport {

// What a subscription saw, and on which thread.
template <class T>
struct Recorder {
    std::vector<T> values;
    std::exception_ptr error;
    bool completed = false;
    bool offMainThread = false;

    bool Done() const { return completed || error; }

    // The failure as an E, or nothing when it is not one.
    template <class E>
    std::optional<E> ErrorAs() const {
        if (!error) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }
};

class EngineHarness {
public:
    EngineHarness() {
        // 127.0.0.1 is all these tests need, whatever routes the machine has.
        Platform::Runtime::Application::SetInternetReachabilityOverride(
            Platform::Runtime::NetworkReachability::ReachableViaLocalAreaNetwork);
    }
    ~EngineHarness() {
        Platform::Runtime::Application::SetInternetReachabilityOverride(std::nullopt);
        // Let transfers and pool hand-overs that are still on their way finish before the engine goes.
        Run([] { return false; }, 20);
    }

    Platform::Runtime::Engine& Engine() { return engine; }

    // Steps frames (with a short real pause, as a game loop would) until done() or the bound.
    void Run(const std::function<bool()>& done, int maxFrames = 5000) {
        for (int frame = 0; frame < maxFrames && !done(); ++frame) {
            engine.Step(0.016);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    template <class T>
    std::shared_ptr<Recorder<T>> Subscribe(const Platform::Rx::Observable<T>& stream) {
        auto recorder = std::make_shared<Recorder<T>>();
        // A thread id, not the engine: a late delivery must not reach into a finished engine.
        const auto mainThread = engine.MainThreadId();
        stream.Subscribe(
            [recorder, mainThread](const T& value) {
                recorder->offMainThread |= std::this_thread::get_id() != mainThread;
                recorder->values.push_back(value);
            },
            [recorder, mainThread](std::exception_ptr error) {
                recorder->offMainThread |= std::this_thread::get_id() != mainThread;
                recorder->error = error;
            },
            [recorder, mainThread] {
                recorder->offMainThread |= std::this_thread::get_id() != mainThread;
                recorder->completed = true;
            });
        return recorder;
    }

    // Subscribes and steps frames until the stream ends.
    template <class T>
    std::shared_ptr<Recorder<T>> Await(const Platform::Rx::Observable<T>& stream) {
        auto recorder = Subscribe(stream);
        Run([&] { return recorder->Done(); });
        return recorder;
    }

private:
    Platform::Runtime::Engine engine;
};

} // namespace WebTestSupport
