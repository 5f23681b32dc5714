#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/ui/Graphic.h"
#include "reactive/ColorTweener.h"

#include <vector>

namespace Tavrin::Base::Utils::RxTweener {

// Sets the colour (all four channels) of every UI graphic on its object, found as AlphaTweener does.
class UIColorTweener : public ColorTweener {
public:
    Platform::Rx::Observable<Platform::Rx::Unit> Play() override;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void Apply(const Platform::Runtime::Color& v);

    std::vector<Platform::Runtime::Ref<Platform::Runtime::Graphic>> uiElements;
    bool uiElementsFound = false;
};

} // namespace Tavrin::Base::Utils::RxTweener
