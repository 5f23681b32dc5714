#include "platform/engine/ui/UiPointer.h"

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/UiRaycaster.h"

namespace Platform::Runtime {

void UiPointer::Down(Vector2 point) {
    Cancel();
    const UiHit hit = UiRaycaster::Raycast(engine, point, minimumTargetSize);
    if (!hit.Control || !hit.Control->IsInteractable()) {
        return;
    }
    captured = hit.Control;
    if (auto button = captured.As<Button>()) {
        button->Press();
    } else if (auto slider = captured.As<Slider>()) {
        slider->DragTo(point);
    }
}

void UiPointer::Move(Vector2 point) {
    if (auto slider = captured.As<Slider>()) {
        slider->DragTo(point);
    }
}

void UiPointer::Up(Vector2 point) {
    Ref<Selectable> was = captured;
    captured.Reset();
    auto button = was.As<Button>();
    if (!button) {
        return;
    }
    button->Release();
    // Release handlers may have changed the UI: ask again what is under the pointer.
    if (UiRaycaster::Raycast(engine, point, minimumTargetSize).Control == was) {
        button->Click();
    }
}

void UiPointer::Cancel() {
    Ref<Selectable> was = captured;
    captured.Reset();
    if (auto button = was.As<Button>()) {
        button->Release();
    }
}

void UiPointer::Tap(Vector2 point) {
    Down(point);
    Up(point);
}

} // namespace Platform::Runtime
