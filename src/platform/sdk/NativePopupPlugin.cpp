/*
 * Puts an emulated popup class on the device and keeps a mutex-guarded model of the dialogs it
 * shows. Install registers static methods, each wrapped in a check that the plugin still exists
 * and that the call is on the UI thread; the dialog methods end in Show, the page openers in Open.
 * Answers travel the other way: Press and Dismiss may come from another thread, so Close posts a
 * task that removes the dialog on the UI thread and then messages the scene.
 */
#include "platform/sdk/NativePopupPlugin.h"

#include "platform/engine/Log.h"
#include "platform/engine/interop/EmulatedAndroidDevice.h"
#include "platform/sdk/InstanceSlot.h"

#include <algorithm>
#include <utility>

namespace Platform::Sdk {

namespace Runtime = Platform::Runtime;

namespace {

// The texts a method takes, in order; anything else is refused the way a call with the wrong
// signature is.
std::vector<std::string> Texts(const std::string& method, const Runtime::NativeArguments& args,
                               std::size_t count) {
    // Arguments of another type are skipped while collecting, so both counts have to match: four
    // arguments with a number among them give args.size() 4 but texts.size() 3, and the call is
    // refused. Callers can therefore index the result up to count - 1 without a check.
    std::vector<std::string> texts;
    for (const auto& arg : args) {
        if (const auto* text = std::get_if<std::string>(&arg)) {
            texts.push_back(*text);
        }
    }
    if (args.size() != count || texts.size() != count) {
        throw Runtime::NativeInteropException(
            "No static method " + method + " taking " + std::to_string(args.size()) + " argument(s) on " +
            NativePopupPlugin::ClassName + " (it takes " + std::to_string(count) + " texts)");
    }
    return texts;
}

} // namespace

NativePopupPlugin::NativePopupPlugin(Token, std::weak_ptr<Runtime::EmulatedAndroidDevice> device)
    : device(std::move(device)) {}

std::shared_ptr<NativePopupPlugin>
NativePopupPlugin::Install(const std::shared_ptr<Runtime::EmulatedAndroidDevice>& target) {
    auto plugin = std::make_shared<NativePopupPlugin>(Token{}, target);
    std::weak_ptr<NativePopupPlugin> weak = plugin;
    // Wraps a body into the handler that is registered. The handler holds the plugin weakly, so
    // the registration does not keep it alive, and a call after its end throws; self then holds it
    // until the body returns. The method name is kept as a bare pointer, so pass a string literal.
    auto call = [weak](const char* method, auto body) {
        return [weak, method, body](const Runtime::NativeArguments& args) {
            const auto self = weak.lock();
            if (!self) {
                throw Runtime::NativeInteropException(std::string(ClassName) + " is gone");
            }
            // Checked before the body unpacks its arguments, so a call from the wrong thread gets
            // this error even when its signature is wrong too.
            if (!self->OnUiThread()) {
                throw Runtime::NativeInteropException(std::string(ClassName) + "." + method +
                                                      " must run on the UI thread");
            }
            body(*self, args);
        };
    };
    target->Classes()
        .Register(ClassName)
        .StaticMethod("ShowTripleDialog",
                      call("ShowTripleDialog",
                           [](NativePopupPlugin& self, const Runtime::NativeArguments& args) {
                               // Title and message come first, the rest are buttons in answer
                               // order: t[2] answers "0", t[3] "1" and t[4] "2".
                               auto t = Texts("ShowTripleDialog", args, 5);
                               self.Show(t[0], t[1], {t[2], t[3], t[4]}, "AndroidTripleDialog",
                                         "OnTripleDialogCallBack");
                           }))
        .StaticMethod(
            "ShowDialogPopup",
            call("ShowDialogPopup",
                 [](NativePopupPlugin& self, const Runtime::NativeArguments& args) {
                     auto t = Texts("ShowDialogPopup", args, 4);
                     self.Show(t[0], t[1], {t[2], t[3]}, "AndroidDialogPopup", "OnDialogPopUpCallBack");
                 }))
        .StaticMethod("ShowMessagePopup",
                      call("ShowMessagePopup",
                           [](NativePopupPlugin& self, const Runtime::NativeArguments& args) {
                               auto t = Texts("ShowMessagePopup", args, 3);
                               self.Show(t[0], t[1], {t[2]}, "AndroidMessagePopup", "OnMessagePopUpCallBack");
                           }))
        .StaticMethod("OpenAppRatingPage",
                      call("OpenAppRatingPage",
                           [](NativePopupPlugin& self, const Runtime::NativeArguments& args) {
                               self.Open("OpenAppRatingPage", Texts("OpenAppRatingPage", args, 1)[0]);
                           }))
        .StaticMethod("OpenWebPage",
                      call("OpenWebPage", [](NativePopupPlugin& self, const Runtime::NativeArguments& args) {
                          self.Open("OpenWebPage", Texts("OpenWebPage", args, 1)[0]);
                      }));
    // The plugin becomes current only after its methods are registered.
    InstanceSlot<NativePopupPlugin>::Exchange(plugin);
    return plugin;
}

std::shared_ptr<NativePopupPlugin> NativePopupPlugin::Current() {
    return InstanceSlot<NativePopupPlugin>::Get();
}

void NativePopupPlugin::Uninstall() {
    InstanceSlot<NativePopupPlugin>::Exchange(nullptr);
}

// Also false once the device is gone, since the weak pointer then no longer locks.
bool NativePopupPlugin::OnUiThread() const {
    const auto current = device.lock();
    return current && current->UiThread().IsCurrentThread();
}

void NativePopupPlugin::Show(std::string title, std::string message, std::vector<std::string> buttons,
                             std::string object, std::string operation) {
    std::lock_guard lock(mutex);
    NativeDialog dialog;
    // Ids start at 1 and are not reused by this plugin, so a late press of a closed dialog cannot
    // hit a newer one.
    dialog.Id = ++lastId;
    dialog.Title = std::move(title);
    dialog.Message = std::move(message);
    dialog.Buttons = std::move(buttons);
    dialog.AnswerObject = std::move(object);
    dialog.AnswerOperation = std::move(operation);
    dialogs.push_back(std::move(dialog));
    ++shown;
}

void NativePopupPlugin::Open(const std::string& method, const std::string& address) {
    {
        // The lock covers only the list; the log call runs after it is released.
        std::lock_guard lock(mutex);
        opened.push_back(address);
    }
    Runtime::Log::Info(std::string(ClassName) + "." + method + ": would open " + address);
}

std::vector<NativeDialog> NativePopupPlugin::OpenDialogs() const {
    std::lock_guard lock(mutex);
    // Returns a copy made under the lock, so the caller can walk it while the UI thread adds or
    // removes dialogs.
    return dialogs;
}

bool NativePopupPlugin::Press(std::uint64_t dialogId, std::size_t buttonIndex) {
    {
        // Only validates; the dialog stays up until the posted task runs. Two quick presses can
        // therefore both pass here and both return true, though only the first sends an answer.
        // The index is tested now because the task does not test it: with three buttons, 2 passes
        // and 3 is refused.
        std::lock_guard lock(mutex);
        const auto found = std::find_if(dialogs.begin(), dialogs.end(),
                                        [&](const NativeDialog& d) { return d.Id == dialogId; });
        if (found == dialogs.end() || buttonIndex >= found->Buttons.size()) {
            return false;
        }
    }
    return Close(dialogId, buttonIndex);
}

bool NativePopupPlugin::Dismiss(std::uint64_t dialogId) {
    // No lookup is made first, so unlike Press the result does not tell whether the dialog was up.
    // The missing answer is what makes the task close it silently.
    return Close(dialogId, std::nullopt);
}

bool NativePopupPlugin::Close(std::uint64_t dialogId, std::optional<std::size_t> answer) {
    const auto current = device.lock();
    if (!current) {
        return false;
    }
    // Both captures are weak, so a task waiting in the queue prolongs the life of neither the
    // plugin nor the device.
    std::weak_ptr<NativePopupPlugin> weak = weak_from_this();
    std::weak_ptr<Runtime::EmulatedAndroidDevice> weakDevice = current;
    return current->UiThread().Post([weak, weakDevice, dialogId, answer] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        NativeDialog closed;
        {
            std::lock_guard lock(self->mutex);
            const auto found = std::find_if(self->dialogs.begin(), self->dialogs.end(),
                                            [&](const NativeDialog& d) { return d.Id == dialogId; });
            // A second press of a dialog already closed does nothing.
            if (found == self->dialogs.end()) {
                return;
            }
            // Moved out before the erase destroys the element, because the answer's object and
            // operation are needed after the lock is released.
            closed = std::move(*found);
            self->dialogs.erase(found);
        }
        if (!answer) {
            return;
        }
        if (const auto target = weakDevice.lock()) {
            // Sent with the mutex free: the mutex is not recursive, so a receiver that called back
            // into this plugin on the same thread would otherwise deadlock.
            target->SendMessage(closed.AnswerObject, closed.AnswerOperation, std::to_string(*answer));
        }
    });
}

std::vector<std::string> NativePopupPlugin::OpenedAddresses() const {
    std::lock_guard lock(mutex);
    return opened;
}

// Counts every dialog ever put up; closing one does not lower it.
std::size_t NativePopupPlugin::DialogsShown() const {
    std::lock_guard lock(mutex);
    return shown;
}

} // namespace Platform::Sdk
