/*
 * Shows a two-button native dialog and carries its answer back to a C++ handler. Create builds the
 * scene object and its receiver, then asks the plugin to show the dialog; the answer arrives later
 * in OnDialogPopUpCallBack as text.
 */
#include "nativepopups/AndroidDialog.h"

#include "nativepopups/AndroidNativePopups.h"
#include "nativepopups/AnswerScope.h"
#include "nativepopups/ButtonIndex.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

Platform::Runtime::Ref<AndroidDialog> AndroidDialog::Create(const std::string& title,
                                                            const std::string& message,
                                                            const std::string& yes, const std::string& no,
                                                            std::function<void(DialogResponse)> onResponse) {
    auto object = Platform::Runtime::Engine::Current().CreateObject(ObjectName);
    auto receiver = object->AddComponent<AndroidDialog>();
    receiver->title = title;
    receiver->message = message;
    receiver->yes = yes;
    receiver->no = no;
    // An empty handler must not replace the default no-op, because the callback calls it unchecked
    // and an empty std::function would throw.
    if (onResponse) {
        receiver->onDialogPopupComplete = std::move(onResponse);
    }
    // Comes last so that the receiver and its handler are in place before an answer can arrive.
    AndroidNativePopups::ShowDialog(title, message, yes, no);
    return receiver;
}

void AndroidDialog::OnDialogPopUpCallBack(const std::string& buttonIndex) {
    // Declared first so that it ends on every way out, including the early return and a throwing
    // handler.
    AnswerScope end(*this);
    const auto index = TakeButtonAnswer(ObjectName, buttonIndex, 2);
    if (!index) {
        return;
    }
    // The cast needs DialogResponse to number its values like the buttons: 0 yes, 1 no.
    onDialogPopupComplete(static_cast<DialogResponse>(*index));
}

void AndroidDialog::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<AndroidDialog>("AndroidDialog")
        .Operation("OnDialogPopUpCallBack", &AndroidDialog::OnDialogPopUpCallBack);
}

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
