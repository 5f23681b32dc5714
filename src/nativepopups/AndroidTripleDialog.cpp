/*
 * Shows a three-button native dialog and passes the chosen button to a C++ handler. Create sets up
 * a scene object with the receiver and then calls the plugin; the answer comes back as text in
 * OnTripleDialogCallBack, which turns it into a TripleDialogResponse.
 */
#include "nativepopups/AndroidTripleDialog.h"

#include "nativepopups/AndroidNativePopups.h"
#include "nativepopups/AnswerScope.h"
#include "nativepopups/ButtonIndex.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

Platform::Runtime::Ref<AndroidTripleDialog>
AndroidTripleDialog::Create(const std::string& title, const std::string& message, const std::string& rateText,
                            const std::string& remindText, const std::string& declineText,
                            std::function<void(TripleDialogResponse)> onResponse) {
    auto object = Platform::Runtime::Engine::Current().CreateObject(ObjectName);
    auto receiver = object->AddComponent<AndroidTripleDialog>();
    receiver->title = title;
    receiver->message = message;
    receiver->rateText = rateText;
    receiver->remindText = remindText;
    receiver->declineText = declineText;
    // Stored even when empty, with no default put in its place, so the callback has to test the
    // handler before calling it.
    receiver->onTripleDialogComplete = std::move(onResponse);
    // Called after the receiver is complete, so an answer finds its handler already stored.
    AndroidNativePopups::ShowTripleDialog(title, message, rateText, remindText, declineText);
    return receiver;
}

void AndroidTripleDialog::OnTripleDialogCallBack(const std::string& buttonIndex) {
    // Comes before the parsing so that an answer without a usable index ends the scope too.
    AnswerScope end(*this);
    const auto index = TakeButtonAnswer(ObjectName, buttonIndex, 3);
    if (!index) {
        return;
    }
    // Made by a scene file instead of Create: nobody waits for the answer.
    if (onTripleDialogComplete) {
        // The button index becomes the response by its number alone, so reordering the
        // TripleDialogResponse values would change what each button reports.
        onTripleDialogComplete(static_cast<TripleDialogResponse>(*index));
    }
}

void AndroidTripleDialog::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<AndroidTripleDialog>("AndroidTripleDialog")
        .Operation("OnTripleDialogCallBack", &AndroidTripleDialog::OnTripleDialogCallBack);
}

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
