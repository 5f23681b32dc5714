#pragma once

#include "platform/engine/interop/NativeValue.h"

#include <string>

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

// The app's side of the native popup plugin: each call runs the plugin's static method on the
// Android UI thread and returns at once. Where the plugin cannot be reached (no Android interop, no
// activity, no plugin class) the failure becomes one warning line and the caller is not told.
class AndroidNativePopups {
public:
    static constexpr const char* PluginClass = "com.tavrin.nativepopups.PopupManager";

    AndroidNativePopups() = delete;

    static void ShowTripleDialog(const std::string& title, const std::string& message,
                                 const std::string& rate, const std::string& remind,
                                 const std::string& declined);
    static void ShowDialog(const std::string& title, const std::string& message, const std::string& yes,
                           const std::string& no);
    static void ShowMessage(const std::string& title, const std::string& message, const std::string& ok);
    static void RedirectToAppStoreRatingPage(const std::string& appLink);
    static void RedirectToWebPage(const std::string& urlString);
    static void CallStatic(const std::string& methodName, const Platform::Runtime::NativeArguments& args);
};

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
