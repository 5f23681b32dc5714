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

// Waits for the answer to a one-button message: any answer calls the handler; then removes itself.
class AndroidMessage final : public Platform::Runtime::Component {
public:
    static constexpr const char* ObjectName = "AndroidMessagePopup";

    // Puts up the dialog: a new scene object "AndroidMessagePopup" carrying this receiver, then the plugin's
    // call.
    static Platform::Runtime::Ref<AndroidMessage> Create(const std::string& title, const std::string& message,
                                                         const std::string& ok, std::function<void()> onOk);

    // The plugin's answer (the pressed button's index as text). Called through native messaging.
    void OnMessagePopUpCallBack(const std::string& buttonIndex);

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    std::string title;
    std::string message;
    std::string ok;
    std::function<void()> onMessagePopupComplete = [] {};
};

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
