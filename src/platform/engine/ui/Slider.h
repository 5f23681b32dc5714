#pragma once

#include "platform/engine/BindableEvent.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/ui/Selectable.h"

#include <string_view>

namespace Platform::Runtime {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct FieldCodec<SliderDirection> {
    static bool Read(const nlohmann::json& value, SliderDirection& out, FieldContext& context);
};

// A value between MinValue and MaxValue, set by code or dragged along the slider's rectangle.
// OnValueChanged fires only when the value really changes (after clamping and rounding), with the
// new value. The optional fill and handle rectangles are moved to show the value.
//
// Scene fields: "interactable", "minValue", "maxValue", "value", "wholeNumbers", "direction"
// ("LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"), "fillRect", "handleRect"
// (references to rect transforms), "onValueChanged" (event bindings). Values from the scene
// are clamped when the slider is created, without notification. Operation for event
// bindings: "SetValue" (float).
class Slider : public Selectable {
public:
    BindableEvent<float> OnValueChanged;

    float MinValue() const { return minValue; }
    float MaxValue() const { return maxValue; }
    // Changing a bound re-clamps the value (notifying when that changes it). NaN is ignored.
    void SetMinValue(float value);
    void SetMaxValue(float value);
    bool WholeNumbers() const { return wholeNumbers; }
    void SetWholeNumbers(bool value);
    SliderDirection Direction() const { return direction; }
    void SetDirection(SliderDirection newDirection);

    float Value() const { return value; }
    // Clamps into the bounds (either order), rounds when WholeNumbers, then notifies if the value
    // changed. NaN is ignored.
    void SetValue(float newValue);
    void SetValueWithoutNotify(float newValue);
    // 0 at MinValue, 1 at MaxValue (0 when the bounds are equal).
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);

    // Sets the value from a canvas point along the slider's rectangle (what a pointer press and
    // drag do). False, and nothing set, when the slider takes no input now or has no rectangle.
    bool DragTo(Vector2 canvasPoint);

    // The rectangles that show the value (may be empty).
    const Ref<RectTransform>& FillRect() const { return fillRect; }
    const Ref<RectTransform>& HandleRect() const { return handleRect; }
    void SetFillRect(Ref<RectTransform> rect);
    void SetHandleRect(Ref<RectTransform> rect);

    void OnCreate() override;

    static void Register(ComponentRegistry& registry);

private:
    void Set(float newValue, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();

    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
};

} // namespace Platform::Runtime
