/*
 * Forwards popup and redirect requests to the static methods of a Java plugin class. Each public
 * method only pairs a plugin method name with its arguments, and CallStatic does the rest: it
 * finds the class and the activity, then posts the call to the UI thread. Failures on either
 * thread end as a log warning.
 */
#include "nativepopups/AndroidNativePopups.h"

#include "platform/engine/Log.h"
#include "platform/engine/interop/NativeActivity.h"
#include "platform/engine/interop/NativeObject.h"

#include <exception>

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

namespace Runtime = Platform::Runtime;

void AndroidNativePopups::ShowTripleDialog(const std::string& title, const std::string& message,
                                           const std::string& rate, const std::string& remind,
                                           const std::string& declined) {
    CallStatic("ShowTripleDialog", {title, message, rate, remind, declined});
}

// The plugin's method name differs from the one here, and the arguments are passed by position, so
// their order matters.
void AndroidNativePopups::ShowDialog(const std::string& title, const std::string& message,
                                     const std::string& yes, const std::string& no) {
    CallStatic("ShowDialogPopup", {title, message, yes, no});
}

void AndroidNativePopups::ShowMessage(const std::string& title, const std::string& message,
                                      const std::string& ok) {
    CallStatic("ShowMessagePopup", {title, message, ok});
}

void AndroidNativePopups::RedirectToAppStoreRatingPage(const std::string& appLink) {
    CallStatic("OpenAppRatingPage", {appLink});
}

void AndroidNativePopups::RedirectToWebPage(const std::string& urlString) {
    CallStatic("OpenWebPage", {urlString});
}

// Two layers of handling are needed: the outer one covers creating the bridge, getting the
// activity and posting the work, while an exception thrown later on the UI thread could not reach
// it and needs the inner one.
void AndroidNativePopups::CallStatic(const std::string& methodName, const Runtime::NativeArguments& args) {
    try {
        Runtime::NativeObject bridge(PluginClass);
        const auto activity = Runtime::NativeActivity::Current();
        // Captures copies, not references, because the work may run after this method has returned
        // and its locals are gone.
        activity.RunOnUiThread([bridge, methodName, args] {
            // The plugin failing on its own thread is reported the same way, not left to end the app.
            try {
                bridge.CallStatic(methodName, args);
            } catch (const std::exception& e) {
                Runtime::Log::Warning(e.what());
            } catch (...) {
                // For a thrown object that is not a std::exception there is no message to log, so
                // the method name identifies the call.
                Runtime::Log::Warning("Native popup plugin failed in " + methodName);
            }
        });
    } catch (const std::exception& e) {
        Runtime::Log::Warning(e.what());
    } catch (...) {
        Runtime::Log::Warning("Native popup plugin unreachable for " + methodName);
    }
}

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
