#pragma once

#include "platform/engine/ui/Graphic.h"

#include <string>

namespace Platform::Runtime {

// A filled rectangle, optionally showing a sprite (an image asset the front end looks up by name).
//
// Scene fields: the Graphic's, "sprite" (asset name, may be empty), "fillAmount" (0..1, the part
// of the width that is drawn, from the left).
class Image : public Graphic {
public:
    const std::string& Sprite() const { return sprite; }
    void SetSprite(std::string value) { sprite = std::move(value); }
    float FillAmount() const { return fillAmount; }
    // Clamped to 0..1; NaN is ignored.
    void SetFillAmount(float value);

    static void Register(ComponentRegistry& registry);

private:
    std::string sprite;
    float fillAmount = 1.0f;
};

} // namespace Platform::Runtime
