/*
 * Hands the registry to each UI type's own static Register, in an order that puts base types
 * first.
 */
#include "platform/engine/ui/UiTypes.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace Platform::Runtime {

void RegisterUiTypes(ComponentRegistry& registry) {
    // Bases before the types that take their fields over.
    RectTransform::Register(registry);
    Canvas::Register(registry);
    CanvasGroup::Register(registry);
    // Text derives from Graphic and takes the Graphic's scene fields as well as its own, so this
    // call must stay above Text's.
    Graphic::Register(registry);
    Image::Register(registry);
    Text::Register(registry);
    Selectable::Register(registry);
    Button::Register(registry);
    Slider::Register(registry);
}

} // namespace Platform::Runtime
