/*
 * Connects native popups to the game, to the drawn overlay and to scripted play.
 * ConnectNativePopups installs the plugin on the emulated device; the overlay source and
 * RateDialogAnswerer look up the current plugin on each call, so they follow a reinstall and do
 * nothing when there is none. A press, from a card or from the answerer, goes through the plugin's
 * Press with the dialog's id and a button index.
 */
#include "app/PopupsWiring.h"

#include "nativepopups/NativePopupsActionFactory.h"
#include "nativepopups/NativePopupsTypes.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/interop/EmulatedAndroidDevice.h"
#include "platform/sdk/NativePopupPlugin.h"
#include "soundboard/GameServices.h"

namespace Tavrin::Zimble::App {

namespace Runtime = Platform::Runtime;
namespace Sdk = Platform::Sdk;
using Base::Framework::NativePopups::Domain::NativePopupsActionFactory;

void ConnectNativePopups(Runtime::Engine& engine) {
    Base::Framework::NativePopups::RegisterNativePopupsTypes(Runtime::ComponentRegistry::Global());
    NativePopupsActionFactory::Reset();
    // The old plugin is taken out before its device stops, and the new device starts before its
    // plugin goes in, because Install takes the device.
    Sdk::NativePopupPlugin::Uninstall();
    Runtime::EmulatedAndroidDevice::Stop();
    if (Runtime::Application::Platform() == Runtime::RuntimePlatform::Android) {
        Sdk::NativePopupPlugin::Install(Runtime::EmulatedAndroidDevice::Start(engine));
    }
    auto& game = Soundboard::Framework::Navigation::GameServices::Current();
    // Both calls ask the factory each time instead of keeping an action, so they hold nothing from
    // before a Reset.
    game.GetSessionCount = [] { return NativePopupsActionFactory::GetSessionCount()->Execute(); };
    game.TryToShowNativeRateUsPopup = [] {
        return NativePopupsActionFactory::TryToShowNativeRateUsPopup()->Execute();
    };
}

std::shared_ptr<Platform::Draw::OverlaySource> MakePopupOverlaySource() {
    return std::make_shared<Platform::Draw::OverlayFunction>([] {
        std::vector<Platform::Draw::Overlay> overlays;
        const auto plugin = Sdk::NativePopupPlugin::Current();
        if (!plugin) {
            return overlays;
        }
        for (const auto& dialog : plugin->OpenDialogs()) {
            Platform::Draw::Overlay card;
            card.What = Platform::Draw::Overlay::Kind::Dialog;
            card.Title = dialog.Title;
            card.Message = dialog.Message;
            card.Accent = {0.95f, 0.55f, 0.30f, 1.0f};
            for (std::size_t i = 0; i < dialog.Buttons.size(); ++i) {
                // A card may outlive the plugin it was made from. The weak pointer makes a late
                // press do nothing, and the id and index are copied because dialog and i end with
                // the loops.
                const std::weak_ptr<Sdk::NativePopupPlugin> weak = plugin;
                card.Buttons.push_back({dialog.Buttons[i], [weak, id = dialog.Id, i] {
                                            if (const auto target = weak.lock()) {
                                                target->Press(id, i);
                                            }
                                        }});
            }
            overlays.push_back(std::move(card));
        }
        return overlays;
    });
}

std::optional<RateAnswer> ParseRateAnswer(const std::string& text) {
    if (text == "positive") {
        return RateAnswer::Positive;
    }
    if (text == "neutral") {
        return RateAnswer::Neutral;
    }
    if (text == "negative") {
        return RateAnswer::Negative;
    }
    if (text == "none") {
        return RateAnswer::None;
    }
    return std::nullopt;
}

std::optional<std::string> RateDialogAnswerer::Update(double now) {
    const auto plugin = Sdk::NativePopupPlugin::Current();
    const auto device = Runtime::EmulatedAndroidDevice::Current();
    if (!plugin || !device || answer == RateAnswer::None) {
        return std::nullopt;
    }
    // What the UI thread was asked to do during the frame is done before the frame counts as over,
    // so a run sees each dialog at the same frame every time.
    device->UiThread().WaitIdle();
    for (const auto& dialog : plugin->OpenDialogs()) {
        // Other dialogs are passed over; the size check keeps button indexes 0 to 2 valid.
        if (dialog.AnswerObject != "AndroidTripleDialog" || dialog.Buttons.size() != 3) {
            continue;
        }
        // A new id restarts the wait. With a delay of 2 s and a dialog first seen at 10.0, a call
        // at 11.5 returns nothing and one at 12.0 presses.
        if (dialog.Id != watched) {
            watched = dialog.Id;
            since = now;
        }
        if (now - since < delaySeconds) {
            return std::nullopt;
        }
        const auto button = answer == RateAnswer::Positive ? 0u : answer == RateAnswer::Neutral ? 1u : 2u;
        if (plugin->Press(dialog.Id, button)) {
            // Gives DialogPending one second to look for the receiver: after a press at 12.0 it
            // does so until just before 13.0.
            answeredUntil = now + 1.0;
            return dialog.Buttons[button];
        }
        // The press was refused; watched and since stay as they are, so the next call tries this
        // dialog again.
        return std::nullopt;
    }
    return std::nullopt;
}

bool RateDialogAnswerer::DialogPending(double now) const {
    const auto device = Runtime::EmulatedAndroidDevice::Current();
    const auto plugin = Sdk::NativePopupPlugin::Current();
    // With None, Update leaves dialogs up, so an open one must not count as pending or a caller
    // waiting for it to go would wait on.
    if (answer == RateAnswer::None || !device || !plugin) {
        return false;
    }
    device->UiThread().WaitIdle();
    if (!plugin->OpenDialogs().empty()) {
        return true;
    }
    // A pressed answer reaches its receiver through the next frames; the receiver then goes.
    const auto engine = Runtime::Engine::CurrentOrNull();
    return now < answeredUntil && engine && engine->FindObject("AndroidTripleDialog");
}

} // namespace Tavrin::Zimble::App
