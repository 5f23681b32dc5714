#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Graphic.h"
#include "reactive/FloatTweener.h"

#include <vector>

namespace Tavrin::Base::Utils::RxTweener {

// Sets the alpha of every UI graphic on its object, keeping red, green and blue. The graphics are
// looked up at the first application and kept (later additions are not noticed).
class AlphaTweener : public FloatTweener {
public:
    Platform::Rx::Observable<Platform::Rx::Unit> Play() override;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void Apply(float v);

    std::vector<Platform::Runtime::Ref<Platform::Runtime::Graphic>> uiElements;
    bool uiElementsFound = false;
};

} // namespace Tavrin::Base::Utils::RxTweener
