#pragma once

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Base::Framework::NativePopups {

// The three answer receivers, so that native messages can reach their operations.
void RegisterNativePopupsTypes(Platform::Runtime::ComponentRegistry& registry);

} // namespace Tavrin::Base::Framework::NativePopups
