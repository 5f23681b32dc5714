/*
 * Keeps one component registry for the whole process, built on first use, and finds operations
 * through a component's registered type, answering nullptr when there is none.
 */
#include "platform/engine/ComponentRegistry.h"

namespace Platform::Runtime {

ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry registry;
    return registry;
}

const OperationEntry<Component>* ComponentRegistry::FindOperation(const Component& component,
                                                                  std::string_view name) const {
    const auto* entry = FindFor(component);
    return entry ? entry->FindOperation(name) : nullptr;
}

} // namespace Platform::Runtime
