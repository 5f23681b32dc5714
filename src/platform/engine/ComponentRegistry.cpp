/*
 * Finds the component registry of the current EngineContext and looks up an operation through the
 * component's registered type, giving nullptr when type or operation is unknown.
 */
#include "platform/engine/ComponentRegistry.h"

#include "platform/engine/EngineContext.h"

namespace Platform::Runtime {

ComponentRegistry& ComponentRegistry::Global() {
    return EngineContext::Current().Get<ComponentRegistry>();
}

const OperationEntry<Component>* ComponentRegistry::FindOperation(const Component& component,
                                                                  std::string_view name) const {
    const auto* entry = FindFor(component);
    return entry ? entry->FindOperation(name) : nullptr;
}

} // namespace Platform::Runtime
