/*
 * Common ground for the popup tests: an engine attached to an emulated Android device with the
 * popup plugin, and a metrics adapter that records selections. Plugin calls run on the device's UI
 * thread, and answers come back as messages delivered during an engine frame. A test therefore has
 * to wait for that thread and then step the engine, which the fixture's helpers do in the right
 * order.
 */
#pragma once

#include "metrics/BaseMetrics.h"
#include "nativepopups/NativePopupsActionFactory.h"
#include "nativepopups/NativePopupsTypes.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/interop/EmulatedAndroidDevice.h"
#include "platform/sdk/NativePopupPlugin.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace PopupsTest {

using namespace Platform::Runtime;
namespace Sdk = Platform::Sdk;
namespace Metrics = Tavrin::Base::Framework::Metrics::Domain;

// Every selection the hub hands on, as "item/type".
class RecordingAdapter final : public Metrics::MetricsAdapter {
public:
    void SetUserProperties(const std::string&, const std::string&) override {}
    void SetCurrentScreen(const std::string&) override {}
    void Select(const std::string& item, const std::string& type) override {
        // Select("Positive", "rateUs") is kept as "Positive/rateUs".
        Selections.push_back(item + "/" + type);
    }
    void Resume() override {}
    void LogEvent(const std::string&) override {}
    void LogEvent(const std::string&, const Platform::Sdk::Properties&) override {}
    std::vector<std::string> Selections;
};

// An engine on an emulated Android device with the popup plugin installed, prefs in memory.
class DeviceFixture : public ::testing::Test {
protected:
    // Platform, identifier, prefs and registered types are process-wide and are put in place
    // before the device starts and the first frame runs.
    DeviceFixture() {
        Application::SetPlatform(RuntimePlatform::Android);
        Application::SetIdentifier("com.tavrin.zimble");
        PlayerPrefs::SetStore(std::make_shared<MemoryPrefsStore>());
        Tavrin::Base::Framework::NativePopups::RegisterNativePopupsTypes(ComponentRegistry::Global());
        Tavrin::Base::Framework::NativePopups::Domain::NativePopupsActionFactory::Reset();
        device = EmulatedAndroidDevice::Start(engine);
        plugin = Sdk::NativePopupPlugin::Install(device);
        engine.Step(Frame);
    }
    // Undoes the setup in reverse: the plugin goes before the device it is installed on. The fresh
    // prefs store keeps values saved by one test out of the next.
    ~DeviceFixture() override {
        Tavrin::Base::Framework::NativePopups::Domain::NativePopupsActionFactory::Reset();
        Sdk::NativePopupPlugin::Uninstall();
        EmulatedAndroidDevice::Stop();
        device.reset();
        Application::Reset();
        PlayerPrefs::SetStore(std::make_shared<MemoryPrefsStore>());
    }

    // Lets the UI thread finish, then runs frames so that what it sent is delivered and what was
    // answered is destroyed.
    void Settle() {
        // The second round gives work handed to the UI thread during the first frame its turn as
        // well.
        for (int i = 0; i < 2; ++i) {
            device->UiThread().WaitIdle();
            engine.Step(Frame);
        }
    }
    std::vector<Sdk::NativeDialog> Dialogs() {
        // Waits so that a dialog just requested is already listed, but runs no frame, so no answer
        // is delivered here.
        device->UiThread().WaitIdle();
        return plugin->OpenDialogs();
    }
    // Presses a button on the first open dialog only. A failed assertion leaves this helper, not
    // the calling test, which carries on.
    void Answer(std::size_t button) {
        const auto open = Dialogs();
        ASSERT_FALSE(open.empty());
        ASSERT_TRUE(plugin->Press(open.front().Id, button));
        Settle();
    }

    static constexpr double Frame = 1.0 / 60.0;
    // Declared before the engine, so it is destroyed after it and still captures what the engine
    // logs while shutting down.
    ScopedLogCapture log;
    Engine engine;
    std::shared_ptr<EmulatedAndroidDevice> device;
    std::shared_ptr<Sdk::NativePopupPlugin> plugin;
};

} // namespace PopupsTest
