#pragma once

namespace Platform::Runtime {

class ComponentRegistry;

// Registers RectTransform, Canvas, CanvasGroup, Graphic, Image, Text, Selectable, Button and
// Slider with their scene fields and operations.
void RegisterUiTypes(ComponentRegistry& registry);

} // namespace Platform::Runtime
