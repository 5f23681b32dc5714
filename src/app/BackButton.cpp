/*
 * Handles one back press by trying the open layers in turn and stopping at the first that closes.
 * A layer that is absent, or a dialog or popup that refuses to close, passes the press on to the
 * next check. The last check decides between staying and quitting.
 */
#include "app/BackButton.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/NativePopupPlugin.h"

namespace Tavrin::Zimble::App {

namespace Sdk = Platform::Sdk;
using Platform::Runtime::Log;

bool BackButton::Press() {
    if (const auto plugin = Sdk::NativePopupPlugin::Current()) {
        const auto dialogs = plugin->OpenDialogs();
        if (!dialogs.empty() && plugin->Dismiss(dialogs.back().Id)) {
            Log::Info("Back: the dialog \"" + dialogs.back().Title + "\" closes without an answer");
            return true;
        }
    }
    if (const auto network = Sdk::AdNetwork::Agent(); network && network->IsInterstitialShowing()) {
        Log::Info("Back: the interstitial closes");
        network->CloseInterstitial();
        return true;
    }
    // Closed the way its own close button does, so its closing animation plays.
    if (const auto popup = probe.Find("SettingsPopup"); popup && popup->ActiveInHierarchy()) {
        if (probe.Click("CloseButton")) {
            return true;
        }
    }
    const Screen screen = probe.Current();
    // On other screens the press is swallowed: true keeps the app running though nothing was
    // closed.
    return screen != Screen::StartMenu && screen != Screen::TimesUp;
}

} // namespace Tavrin::Zimble::App
