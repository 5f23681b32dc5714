// What the driver does on every platform: one per engine, and the work handed in from other threads.
#include "platform/engine/web/WebRequestDriver.h"

#include "platform/engine/Engine.h"

#include <mutex>
#include <stdexcept>
#include <utility>

namespace Platform::Runtime {

std::shared_ptr<WebRequestDriver> WebRequestDriver::ForCurrentEngine() {
    // Main thread only, like the engine. The weak pointer expires with the engine's frame service,
    // so a later engine (even at the same address) gets a driver of its own.
    static Engine* owner = nullptr;
    static std::weak_ptr<WebRequestDriver> current;
    Engine* engine = Engine::CurrentOrNull();
    if (engine == nullptr) {
        throw std::logic_error("WebRequest: no engine to drive the transfer");
    }
    if (auto driver = current.lock(); driver && owner == engine) {
        return driver;
    }
    auto driver = std::make_shared<WebRequestDriver>();
    engine->AddFrameService([driver] { driver->Pump(); });
    owner = engine;
    current = driver;
    return driver;
}

void WebRequestDriver::Enqueue(std::function<void()> work) {
    {
        std::lock_guard lock(incomingMutex);
        incoming.push_back(std::move(work));
        hasIncoming.store(true, std::memory_order_release);
    }
    WakeUp();
}

std::exception_ptr WebRequestDriver::RunIncoming() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(incomingMutex);
        batch.swap(incoming);
        hasIncoming.store(false, std::memory_order_relaxed);
    }
    // One failing item must not drop the others or the frame's pump; the first failure is reported
    // after them.
    std::exception_ptr failure;
    for (auto& work : batch) {
        try {
            work();
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    return failure;
}

void WebRequestDriver::Pump() {
    std::exception_ptr failure;
    // Checked without the lock: most frames hand nothing in.
    if (hasIncoming.load(std::memory_order_acquire)) {
        failure = RunIncoming();
    }
    PumpTransfers();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace Platform::Runtime
