// What the driver does on every platform: one per engine, and the work handed in from other threads.
#include "platform/engine/web/WebRequestDriver.h"

#include "platform/engine/Engine.h"
#include "platform/engine/web/WebRequest.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace Platform::Runtime {

namespace {
struct DriverSlot {
    std::shared_ptr<WebRequestDriver> driver;
};
} // namespace

std::shared_ptr<WebRequestDriver> WebRequestDriver::ForCurrentEngine() {
    // Main thread only, like the engine.
    Engine* engine = Engine::CurrentOrNull();
    if (engine == nullptr) {
        throw std::logic_error("WebRequest: no engine to drive the transfer");
    }
    auto& slot = engine->Context().Get<DriverSlot>();
    if (!slot.driver) {
        slot.driver = std::make_shared<WebRequestDriver>();
        engine->AddFrameService([driver = slot.driver.get()] { driver->Pump(); });
    }
    return slot.driver;
}

std::shared_ptr<WebRequest> WebRequestDriver::TakeActive(WebRequest& request) {
    const auto found =
        std::find_if(active.begin(), active.end(), [&](const auto& r) { return r.get() == &request; });
    if (found == active.end()) {
        return nullptr;
    }
    auto taken = std::move(*found);
    active.erase(found);
    return taken;
}

void WebRequestDriver::Stop(WebRequest& request) {
    if (auto keep = TakeActive(request)) {
        EndTransfer(*keep, "Request aborted");
    }
}

void WebRequestDriver::EndAll(const char* text) {
    auto pending = std::move(active);
    active.clear();
    for (auto& request : pending) {
        EndTransfer(*request, text);
    }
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
