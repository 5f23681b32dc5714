#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "reactive/FloatTweener.h"

namespace Tavrin::Base::Utils::RxTweener {

// Sets the alpha of the canvas group on its object, looked up again whenever the kept one is gone.
// Without a canvas group the play fails at its first value (logged as an error) and ends.
class CanvasGroupTweener : public FloatTweener {
public:
    Platform::Rx::Observable<Platform::Rx::Unit> Play() override;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void Apply(float v);

    Platform::Runtime::Ref<Platform::Runtime::CanvasGroup> canvasGroup;
};

} // namespace Tavrin::Base::Utils::RxTweener
