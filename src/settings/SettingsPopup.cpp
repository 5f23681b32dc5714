#include "settings/SettingsPopup.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Lifetime.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/ui/Button.h"

#include <exception>

namespace Tavrin::Base::Framework::Settings::Delivery {

using Platform::Runtime::Ref;

int SettingsPopup::CloseTrigger() {
    static const int hash = Platform::Runtime::Animator::StringToHash("close");
    return hash;
}

Platform::Runtime::Routine SettingsPopup::Start() {
    animator = GetComponent<Platform::Runtime::Animator>();
    Ref<SettingsPopup> self(*this);
    for (const auto& button : closeButtons) {
        button->OnClick.AddListener([self] {
            if (auto* popup = self.Get()) {
                popup->Close();
            }
        });
    }
    Object().SetActive(false);
    return {};
}

void SettingsPopup::Close() {
    animator->SetTrigger(CloseTrigger());
    Ref<SettingsPopup> self(*this);
    auto exit = animator->OnStateMachineExitAsObservable().First().Subscribe(
        [self] {
            if (auto* popup = self.Get()) {
                popup->Object().SetActive(false);
            }
        },
        // The animator went away before any exit (its object is being destroyed): nothing to hide,
        // and the missing element must not surface as an error out of the animator's teardown.
        [](std::exception_ptr) {});
    Platform::Runtime::AddTo(exit, *this);
}

void SettingsPopup::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<SettingsPopup>("SettingsPopup").Field("closeButtons", &SettingsPopup::closeButtons);
}

} // namespace Tavrin::Base::Framework::Settings::Delivery
