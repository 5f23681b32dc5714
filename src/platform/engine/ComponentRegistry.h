#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Platform::Runtime {

// The component types that scene files may name:
//
//   void SoundButton::Register(ComponentRegistry& registry) {   // a static member: private fields
//       registry.Register<SoundButton>("SoundButton")
//           .Field("clip", &SoundButton::clip)
//           .Operation("OnPress", &SoundButton::OnPress);
//   }
//
// The engine registers its own types (Transform) into Global() when an Engine is constructed.
class ComponentRegistry : public TypeRegistry<Component> {
public:
    static ComponentRegistry& Global();

    // The operation of that name on the component's registered type, or nullptr.
    const OperationEntry<Component>* FindOperation(const Component& component, std::string_view name) const;
};

} // namespace Platform::Runtime
