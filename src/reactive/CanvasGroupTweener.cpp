/*
 * Drives the alpha of a canvas group from the tweened value, with Play handing Apply to
 * PlayApplying.
 */
#include "reactive/CanvasGroupTweener.h"

#include <stdexcept>

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Rx::Unit> CanvasGroupTweener::Play() {
    return PlayApplying(*this, &CanvasGroupTweener::Apply);
}

void CanvasGroupTweener::Apply(float v) {
    if (!canvasGroup) {
        canvasGroup = GetComponent<Platform::Runtime::CanvasGroup>();
        // The lookup can come back empty; throwing here keeps the call below from going through an
        // empty reference.
        if (!canvasGroup) {
            throw std::runtime_error("There is no 'CanvasGroup' attached to the \"" + Name() +
                                     "\" game object.");
        }
    }
    canvasGroup->SetAlpha(v);
}

void CanvasGroupTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<CanvasGroupTweener>("CanvasGroupTweener").Base<FloatTweener>();
}

} // namespace Tavrin::Base::Utils::RxTweener
