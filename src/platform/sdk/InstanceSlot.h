#pragma once

#include "platform/engine/EngineContext.h"

#include <memory>
#include <mutex>
#include <utility>

namespace Platform::Sdk {

// The instance of a stand-in, installed by the player or a test; kept in the engine's context, so it
// ends with the engine (and an engine made later starts without one).
template <class T>
class InstanceSlot {
public:
    static std::shared_ptr<T> Get() {
        auto& slot = Storage();
        std::lock_guard lock(slot.mutex);
        return slot.instance;
    }
    // The installed instance; a default-built one is installed first when there is none.
    static std::shared_ptr<T> GetOrMake() {
        auto& slot = Storage();
        std::lock_guard lock(slot.mutex);
        if (!slot.instance) {
            slot.instance = std::make_shared<T>();
        }
        return slot.instance;
    }
    // Installs `instance` (empty: none) and hands back the one it replaces.
    static std::shared_ptr<T> Exchange(std::shared_ptr<T> instance) {
        auto& slot = Storage();
        std::lock_guard lock(slot.mutex);
        return std::exchange(slot.instance, std::move(instance));
    }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<T> instance;
    };
    static State& Storage() { return Runtime::EngineContext::Current().Get<State>(); }
};

} // namespace Platform::Sdk
