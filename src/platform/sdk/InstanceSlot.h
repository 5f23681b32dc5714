#pragma once

#include "platform/rx/NeverDestroyed.h"

#include <memory>
#include <mutex>
#include <utility>

namespace Platform::Sdk {

// The process-wide instance of a stand-in, installed by the player or a test. Never destroyed:
// worker threads may still reach it while the process exits.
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
    static State& Storage() {
        static Rx::NeverDestroyed<State> state;
        return *state;
    }
};

} // namespace Platform::Sdk
