/*
 * Counts running operations and recomputes the object's visibility after each change, so
 * overlapping operations share one indicator.
 */
#include "bootstrap/LoaderView.h"

#include "platform/engine/ComponentRegistry.h"

#include <limits>

namespace Tavrin::Base::Framework::Loader::Delivery {

void LoaderView::OnCreate() {
    // With the count still at 0 this hides the object until the first Begin.
    SetActiveIfNeeded();
}

void LoaderView::Begin() {
    // Saturating: a counter that cannot move further keeps its state instead of wrapping.
    if (inProgress < std::numeric_limits<std::int32_t>::max()) {
        ++inProgress;
    }
    SetActiveIfNeeded();
}

void LoaderView::End() {
    if (inProgress > std::numeric_limits<std::int32_t>::min()) {
        --inProgress;
    }
    SetActiveIfNeeded();
}

void LoaderView::SetActiveIfNeeded() {
    // Begin, Begin, End leaves 1 and stays shown; after an unmatched End (-1), the next Begin only
    // reaches 0 and stays hidden.
    if (inProgress <= 0) {
        Hide();
    } else {
        Show();
    }
}

void LoaderView::Show() {
    Object().SetActive(true);
}

void LoaderView::Hide() {
    Object().SetActive(false);
}

void LoaderView::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<LoaderView>("LoaderView");
}

} // namespace Tavrin::Base::Framework::Loader::Delivery
