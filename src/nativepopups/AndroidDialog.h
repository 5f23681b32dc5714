#pragma once

#include "nativepopups/DialogResponse.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <string>

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

// Waits for the answer to a two-button dialog: "0" yes, "1" no; then removes itself. Another
// number calls nothing; a text that is not a number calls nothing and is reported.
class AndroidDialog final : public Platform::Runtime::Component {
public:
    static constexpr const char* ObjectName = "AndroidDialogPopup";

    // Puts up the dialog: a new scene object "AndroidDialogPopup" carrying this receiver, then the plugin's
    // call.
    static Platform::Runtime::Ref<AndroidDialog> Create(const std::string& title, const std::string& message,
                                                        const std::string& yes, const std::string& no,
                                                        std::function<void(DialogResponse)> onResponse);

    // The plugin's answer (the pressed button's index as text). Called through native messaging.
    void OnDialogPopUpCallBack(const std::string& buttonIndex);

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    std::string title;
    std::string message;
    std::string yes;
    std::string no;
    std::function<void(DialogResponse)> onDialogPopupComplete = [](DialogResponse) {};
};

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
