#include "platform/engine/EngineContext.h"

#include "platform/engine/Log.h"
#include "platform/rx/Scheduler.h"

namespace Platform::Runtime {

namespace {

// The one process-wide piece: where the running engine's context is found, and the context that
// waits for the next engine.
struct ContextLocator {
    // The log is made first, so that what the context holds can log while it ends.
    ContextLocator() { Log::Sinks(); }
    ~ContextLocator() {
        Rx::Scheduler::StopThreadPool(); // pool work may still use the waiting context
        current.store(nullptr);
        waiting.reset();
    }
    std::mutex mutex;
    std::atomic<EngineContext*> current{nullptr};
    std::unique_ptr<EngineContext> waiting;
    Rx::StopsThreadPoolFirst poolFirst;
};

ContextLocator& Locator() {
    static ContextLocator locator;
    return locator;
}

} // namespace

EngineContext::~EngineContext() {
    // Newest first; a destructor that makes a slot again gets it ended too.
    std::unique_lock lock(mutex);
    while (!made.empty()) {
        const std::size_t index = made.back();
        made.pop_back();
        auto slot = std::move(slots[index]);
        lock.unlock();
        slot.reset();
        lock.lock();
    }
}

EngineContext& EngineContext::Current() {
    auto& locator = Locator();
    if (EngineContext* context = locator.current.load(std::memory_order_acquire)) {
        return *context;
    }
    std::lock_guard lock(locator.mutex);
    if (EngineContext* context = locator.current.load(std::memory_order_acquire)) {
        return *context;
    }
    locator.waiting = std::make_unique<EngineContext>();
    locator.current.store(locator.waiting.get(), std::memory_order_release);
    return *locator.waiting;
}

std::size_t EngineContext::NextTypeIndex() {
    static std::atomic<std::size_t> last{0};
    return last.fetch_add(1);
}

void* EngineContext::GetOrMake(std::size_t index, MakeSlot make) {
    std::lock_guard lock(mutex);
    if (index < slots.size() && slots[index]) {
        return slots[index]->Value();
    }
    auto slot = make();
    // The constructor may have made other slots (and grown the list) meanwhile.
    if (index >= slots.size()) {
        slots.resize(index + 1);
    }
    void* value = slot->Value();
    slots[index] = std::move(slot);
    made.push_back(index);
    return value;
}

void* EngineContext::FindSlot(std::size_t index) {
    std::lock_guard lock(mutex);
    return index < slots.size() && slots[index] ? slots[index]->Value() : nullptr;
}

std::unique_ptr<EngineContext> EngineContext::TakeForEngine() {
    auto& locator = Locator();
    std::lock_guard lock(locator.mutex);
    auto context = locator.waiting ? std::move(locator.waiting) : std::make_unique<EngineContext>();
    locator.current.store(context.get(), std::memory_order_release);
    return context;
}

void EngineContext::EndOfEngine(std::unique_ptr<EngineContext> context) {
    // Still current while its slots end: their destructors may reach each other.
    context.reset();
    auto& locator = Locator();
    std::lock_guard lock(locator.mutex);
    locator.current.store(nullptr, std::memory_order_release);
}

} // namespace Platform::Runtime
