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

// Waits for the answer to a three-button dialog: "0" rate, "1" remind, "2" decline; then removes
// itself. Another number calls nothing; a text that is not a number calls nothing and is reported.
class AndroidTripleDialog final : public Platform::Runtime::Component {
public:
    static constexpr const char* ObjectName = "AndroidTripleDialog";

    // Puts up the dialog: a new scene object "AndroidTripleDialog" carrying this receiver, then the plugin's
    // call.
    static Platform::Runtime::Ref<AndroidTripleDialog>
    Create(const std::string& title, const std::string& message, const std::string& rateText,
           const std::string& remindText, const std::string& declineText,
           std::function<void(TripleDialogResponse)> onResponse);

    // The plugin's answer (the pressed button's index as text). Called through native messaging.
    void OnTripleDialogCallBack(const std::string& buttonIndex);

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    // A record of what was shown.
    std::string title;
    std::string message;
    std::string rateText;
    std::string remindText;
    std::string declineText;
    std::function<void(TripleDialogResponse)> onTripleDialogComplete;
};

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
