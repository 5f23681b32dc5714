/*
 * Shows a one-button native message and runs a handler once it is answered. Create prepares the
 * receiver before asking the plugin to show the message, and the plugin's reply ends in
 * OnMessagePopUpCallBack.
 */
#include "nativepopups/AndroidMessage.h"

#include "nativepopups/AndroidNativePopups.h"
#include "nativepopups/AnswerScope.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

Platform::Runtime::Ref<AndroidMessage> AndroidMessage::Create(const std::string& title,
                                                              const std::string& message,
                                                              const std::string& ok,
                                                              std::function<void()> onOk) {
    auto object = Platform::Runtime::Engine::Current().CreateObject(ObjectName);
    auto receiver = object->AddComponent<AndroidMessage>();
    receiver->title = title;
    receiver->message = message;
    receiver->ok = ok;
    // Keeps the default no-op when no handler is given, so the callback can call it without a
    // check.
    if (onOk) {
        receiver->onMessagePopupComplete = std::move(onOk);
    }
    AndroidNativePopups::ShowMessage(title, message, ok);
    return receiver;
}

// The index is ignored because a single button leaves nothing to choose, so even unreadable text
// counts as an answer.
void AndroidMessage::OnMessagePopUpCallBack(const std::string& /*buttonIndex*/) {
    // Stays in scope during the handler call and ends after it, also when the handler throws.
    AnswerScope end(*this);
    onMessagePopupComplete();
}

void AndroidMessage::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<AndroidMessage>("AndroidMessage")
        .Operation("OnMessagePopUpCallBack", &AndroidMessage::OnMessagePopUpCallBack);
}

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
