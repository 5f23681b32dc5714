#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Runtime {
class EmulatedAndroidDevice;
}

namespace Platform::Sdk {

// One dialog the plugin has put up, as the front end draws it and headless runs answer it.
struct NativeDialog {
    std::uint64_t Id = 0;
    std::string Title;
    std::string Message;
    // In answer order: pressing Buttons[i] answers i.
    std::vector<std::string> Buttons;
    // Where the answer goes through native-to-scene messaging.
    std::string AnswerObject;
    std::string AnswerOperation;
};

// Stand-in for the native popup plugin, the native class "com.tavrin.nativepopups.PopupManager" of
// the emulated Android device. Its static methods run on the device's UI thread: the dialog
// methods add a dialog to the model below, a press answers through the messaging with the button's
// index as decimal text; the store and web-page openers only log the address (nothing is opened,
// no command is run).
class NativePopupPlugin : public std::enable_shared_from_this<NativePopupPlugin> {
public:
    static constexpr const char* ClassName = "com.tavrin.nativepopups.PopupManager";

    // Registers the class on the device and makes this plugin the current one. Main thread.
    static std::shared_ptr<NativePopupPlugin>
    Install(const std::shared_ptr<Runtime::EmulatedAndroidDevice>& device);
    // The plugin installed last, or null.
    static std::shared_ptr<NativePopupPlugin> Current();
    static void Uninstall();

    // The dialogs up now, oldest first. Any thread.
    std::vector<NativeDialog> OpenDialogs() const;
    // Presses a button: on the UI thread the dialog closes and its answer is sent. False when the
    // dialog is not up (any more), the index is not one of its buttons or the device has stopped.
    bool Press(std::uint64_t dialogId, std::size_t buttonIndex);
    // Closes the dialog without a button (a back press): no answer is sent.
    bool Dismiss(std::uint64_t dialogId);

    // Every address the openers were asked to open, in order.
    std::vector<std::string> OpenedAddresses() const;
    std::size_t DialogsShown() const;

private:
    struct Token {};

public:
    NativePopupPlugin(Token, std::weak_ptr<Runtime::EmulatedAndroidDevice> device);

private:
    void Show(std::string title, std::string message, std::vector<std::string> buttons, std::string object,
              std::string operation);
    void Open(const std::string& method, const std::string& address);
    bool OnUiThread() const;
    bool Close(std::uint64_t dialogId, std::optional<std::size_t> answer);

    std::weak_ptr<Runtime::EmulatedAndroidDevice> device;
    mutable std::mutex mutex;
    std::vector<NativeDialog> dialogs;
    std::vector<std::string> opened;
    std::uint64_t lastId = 0;
    std::size_t shown = 0;
};

} // namespace Platform::Sdk
