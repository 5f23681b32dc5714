/*
 * Holds a number between two bounds and keeps the fill and handle rectangles in step with it.
 * Value changes by code, by drag or by a moved bound all end in Set, which clamps, stores, redraws
 * and then notifies. A drag goes from canvas point to fraction to value, and UpdateVisuals goes
 * the other way, from value to fraction to anchors. Scene loading writes the fields directly, and
 * OnCreate brings them into line.
 */
#include "platform/engine/ui/Slider.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace Platform::Runtime {

bool FieldCodec<SliderDirection>::Read(const nlohmann::json& value, SliderDirection& out,
                                       FieldContext& context) {
    return ReadEnum(value, out, context,
                    {{"LeftToRight", SliderDirection::LeftToRight},
                     {"RightToLeft", SliderDirection::RightToLeft},
                     {"BottomToTop", SliderDirection::BottomToTop},
                     {"TopToBottom", SliderDirection::TopToBottom}});
}

float Slider::Clamp(float v) const {
    // The bounds may come in either order, but std::clamp needs the lower one first.
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    v = std::clamp(v, low, high);
    if (wholeNumbers) {
        v = std::round(v);
        // Rounding may step outside bounds that are not whole themselves.
        if (v < low) {
            // With bounds 0.4 and 2.6, a value of 0.4 rounds to 0 and is lifted to 1, while 2.6
            // rounds to 3 and is brought down to 2.
            v = std::ceil(low);
        }
        if (v > high) {
            v = std::floor(high);
        }
    }
    return v;
}

void Slider::Set(float newValue, bool notify) {
    if (std::isnan(newValue)) {
        return;
    }
    const float clamped = Clamp(newValue);
    // Compared after clamping, so pushing past a bound already reached stays silent, and a handler
    // that sets the same value again does not loop.
    if (clamped == value) {
        return;
    }
    // Value and rectangles are updated before the event, so handlers see the new state.
    value = clamped;
    UpdateVisuals();
    if (notify) {
        OnValueChanged.Invoke(value);
    }
}

void Slider::SetValue(float newValue) {
    Set(newValue, true);
}

void Slider::SetValueWithoutNotify(float newValue) {
    Set(newValue, false);
}

void Slider::SetMinValue(float bound) {
    if (!std::isnan(bound) && bound != minValue) {
        minValue = bound;
        Set(value, true);
        // Set returns early when the value still fits, yet its place has moved: 0.5 sits halfway
        // in 0..1 but a quarter of the way in 0..2.
        UpdateVisuals();
    }
}

void Slider::SetMaxValue(float bound) {
    if (!std::isnan(bound) && bound != maxValue) {
        maxValue = bound;
        Set(value, true);
        UpdateVisuals();
    }
}

void Slider::SetWholeNumbers(bool whole) {
    if (whole != wholeNumbers) {
        wholeNumbers = whole;
        Set(value, true);
    }
}

void Slider::SetDirection(SliderDirection newDirection) {
    direction = newDirection;
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // Equal bounds would divide by zero below.
    if (minValue == maxValue) {
        return 0.0f;
    }
    // Reversed bounds work too: value 7 between 10 and 0 gives -3 / -10 = 0.3.
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) {
    if (std::isnan(normalized)) {
        return;
    }
    const float t = std::clamp(normalized, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * t);
}

bool Slider::DragTo(Vector2 point) {
    if (!IsInteractable() || !std::isfinite(point.x) || !std::isfinite(point.y)) {
        return false;
    }
    auto* rectTransform = dynamic_cast<RectTransform*>(&GetTransform());
    if (!rectTransform) {
        return false;
    }
    const Rect rect = rectTransform->CanvasRect();
    const bool horizontal =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const float extent = horizontal ? rect.width : rect.height;
    // Written as a negation so that a NaN extent is refused along with zero and negative ones.
    if (!(extent > 0.0f)) {
        return false;
    }
    // On a rectangle starting at x = 100 and 200 wide, a point at 150 gives 0.25, or 0.75 from
    // right to left. Points beyond the ends are clamped in SetNormalizedValue.
    float t = horizontal ? (point.x - rect.xMin()) / extent : (point.y - rect.yMin()) / extent;
    // Canvas y points up, so TopToBottom is the mirrored vertical case.
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) {
        t = 1.0f - t;
    }
    SetNormalizedValue(t);
    // True means the drag was accepted, even if the value stayed the same.
    return true;
}

void Slider::SetFillRect(Ref<RectTransform> rect) {
    fillRect = std::move(rect);
    UpdateVisuals();
}

void Slider::SetHandleRect(Ref<RectTransform> rect) {
    handleRect = std::move(rect);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const bool reversed =
        direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis =
        direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    // Replaces one axis only, so the anchors across the slider keep their layout.
    auto setAxis = [axis](Vector2 v, float a) {
        (axis == 0 ? v.x : v.y) = a;
        return v;
    };
    // The fill spans from the slider's start to the value; the handle's anchors sit at the value.
    if (auto* fill = fillRect.Get()) {
        // At t = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed.
        if (reversed) {
            fill->SetAnchorMin(setAxis(fill->AnchorMin(), 1.0f - t));
            fill->SetAnchorMax(setAxis(fill->AnchorMax(), 1.0f));
        } else {
            fill->SetAnchorMin(setAxis(fill->AnchorMin(), 0.0f));
            fill->SetAnchorMax(setAxis(fill->AnchorMax(), t));
        }
    }
    if (auto* handle = handleRect.Get()) {
        const float at = reversed ? 1.0f - t : t;
        handle->SetAnchorMin(setAxis(handle->AnchorMin(), at));
        handle->SetAnchorMax(setAxis(handle->AnchorMax(), at));
    }
}

void Slider::OnCreate() {
    // Assigned directly rather than through Set, so no event is raised and a NaN from the scene
    // becomes the minimum.
    value = std::isnan(value) ? Clamp(minValue) : Clamp(value);
    UpdateVisuals();
}

void Slider::Register(ComponentRegistry& registry) {
    if (!registry.FindByType(typeid(Selectable))) {
        Selectable::Register(registry);
    }
    // Scene values are stored as they are and clamped in OnCreate, so field order does not matter.
    registry.Register<Slider>("Slider")
        .Base<Selectable>()
        .Setter<float>("minValue", [](Slider& s, float v) { s.minValue = v; })
        .Setter<float>("maxValue", [](Slider& s, float v) { s.maxValue = v; })
        .Setter<float>("value", [](Slider& s, float v) { s.value = v; })
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::OnValueChanged)
        .Operation("SetValue", &Slider::SetValue);
}

} // namespace Platform::Runtime
