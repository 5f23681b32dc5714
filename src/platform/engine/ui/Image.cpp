/*
 * Keeps the drawn fraction of an image in range and registers the image's fields on top of
 * Graphic's.
 */
#include "platform/engine/ui/Image.h"

#include "platform/engine/ComponentRegistry.h"

#include <algorithm>
#include <cmath>

namespace Platform::Runtime {

void Image::SetFillAmount(float value) {
    if (!std::isnan(value)) {
        fillAmount = std::clamp(value, 0.0f, 1.0f);
    }
}

void Image::Register(ComponentRegistry& registry) {
    // The base is registered only if it is not there yet, so the graphic types can register in
    // either order.
    if (!registry.FindByType(typeid(Graphic))) {
        Graphic::Register(registry);
    }
    registry.Register<Image>("Image")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Setter<float>("fillAmount", [](Image& i, float v) { i.SetFillAmount(v); });
}

} // namespace Platform::Runtime
