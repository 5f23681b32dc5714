/*
 * Gives each engine object a process-unique number, counting from 1, and marks its shared life
 * token dead on destruction.
 */
#include "platform/engine/EngineObject.h"

namespace Platform::Runtime {

namespace {
// Objects on different threads may draw numbers at once; the atomic add keeps them distinct, and
// relaxed order suffices because no other data depends on it.
std::atomic<std::uint64_t> lastInstanceId{0};
}

EngineObject::EngineObject()
    : life(std::make_shared<LifeToken>()),
      instanceId(lastInstanceId.fetch_add(1, std::memory_order_relaxed) + 1) {}

EngineObject::~EngineObject() {
    MarkDead();
}

} // namespace Platform::Runtime
