/*
 * Drives the interop bridge against an emulated Android device. Tasks posted through the activity
 * run on the device's UI thread, where they call methods registered on fake classes or send
 * messages, which the engine hands to components on its main thread in a later Step. The device
 * has shared owners: Stop takes it away from the bridge, but the object lives until its last
 * handle goes. Tests therefore wait for the UI thread, or signal it through atomics, before they
 * judge a result.
 */
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/interop/EmulatedAndroidDevice.h"
#include "platform/engine/interop/NativeActivity.h"
#include "platform/engine/interop/NativeObject.h"
#include "support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Platform::Runtime;

// Records native messages and the thread they arrive on.
class Listener final : public Component {
public:
    // Puts receiver, text and thread into one string, such as "Receiver:1@main", so a single
    // comparison checks all three.
    void OnAnswer(const std::string& text) {
        Received().push_back(Object().Name() + ":" + text +
                             (Engine::Current().IsMainThread() ? "@main" : "@other"));
    }
    // One list for all listeners, and it outlives each test, which is why the fixture clears it.
    static std::vector<std::string>& Received() {
        static std::vector<std::string> received;
        return received;
    }
};

class InteropTest : public ::testing::Test {
protected:
    InteropTest() {
        // The bridge refuses to work on other platforms, so this comes before anything else.
        Application::SetPlatform(RuntimePlatform::Android);
        ComponentRegistry::Global()
            .Register<Listener>("InteropListener")
            .Operation("OnAnswer", &Listener::OnAnswer);
        Listener::Received().clear();
        device = EmulatedAndroidDevice::Start(engine);
    }
    ~InteropTest() override {
        // The device was started with the engine, so it is stopped and released here, while the
        // engine still exists; members are destroyed only after this body.
        EmulatedAndroidDevice::Stop();
        device.reset();
        Application::Reset();
    }

    // Declared before the engine, so the capture is destroyed after it and still listens while the
    // engine shuts down.
    ScopedLogCapture log;
    Engine engine;
    std::shared_ptr<EmulatedAndroidDevice> device;
};

TEST_F(InteropTest, EveryBridgeStepFailsLikeMissingInteropWhereItCannotReach) {
    device->Classes().Register("com.example.Present").StaticMethod("Ping", [](const NativeArguments&) {});
    // arrange breaks one thing in a working setup, act makes the call that should fail, and
    // fragment must appear in the error's text.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> act;
        const char* fragment;
    };
    // The last row captures this rather than the device itself, because the loop below replaces
    // the device for each row.
    const std::vector<Case> cases = {
        {"iOS target", [] { Application::SetPlatform(RuntimePlatform::IPhonePlayer); },
         [] { NativeObject("com.example.Present"); }, "not available on IPhonePlayer"},
        {"desktop target", [] { Application::SetPlatform(RuntimePlatform::LinuxPlayer); },
         [] { (void)NativeActivity::Current(); }, "not available on LinuxPlayer"},
        {"no device", [] { EmulatedAndroidDevice::Stop(); }, [] { NativeObject("com.example.Present"); },
         "no device"},
        {"class missing", [] {}, [] { NativeObject("com.example.Missing"); }, "com.example.Missing"},
        {"method missing", [] {}, [] { NativeObject("com.example.Present").CallStatic("Pong", {}); }, "Pong"},
        {"no activity", [this] { device->SetActivityAvailable(false); },
         [] { (void)NativeActivity::Current(); }, "no current activity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier row may have switched the platform, stopped the device or taken the activity
        // away. Rebuilding all of it means that a failure comes from this row's arrange or act
        // alone.
        Application::SetPlatform(RuntimePlatform::Android);
        EmulatedAndroidDevice::Stop();
        device = EmulatedAndroidDevice::Start(engine);
        device->Classes().Register("com.example.Present").StaticMethod("Ping", [](const NativeArguments&) {});
        c.arrange();
        try {
            c.act();
            // Not fatal, so the remaining rows still run.
            ADD_FAILURE() << "no failure raised";
        } catch (const NativeInteropException& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST_F(InteropTest, StaticCallsQueuedOnTheActivityRunOnTheUiThreadInOrder) {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::thread::id>> calls;
    device->Classes().Register("com.example.Plugin").StaticMethod("Record", [&](const NativeArguments& args) {
        std::lock_guard lock(mutex);
        calls.emplace_back(std::get<std::string>(args.at(0)) + "/" +
                               std::to_string(std::get<std::int32_t>(args.at(1))),
                           std::this_thread::get_id());
    });
    const NativeObject plugin("com.example.Plugin");
    EXPECT_EQ(plugin.ClassName(), "com.example.Plugin");
    const auto activity = NativeActivity::Current();
    constexpr int count = 200;
    for (int i = 0; i < count; ++i) {
        // Captures by value, since the task runs after this iteration has ended.
        activity.RunOnUiThread([plugin, i] {
            // Record reads its arguments with std::get, which throws unless exactly that type is
            // held, so both types are spelled out.
            plugin.CallStatic("Record", {std::string("call"), std::int32_t{i}});
        });
    }
    // Once the queue is idle no task writes to calls any more, so the checks below read it without
    // the mutex. The size is asserted because the loop indexes all 200 entries.
    ASSERT_TRUE(device->UiThread().WaitIdle());
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(calls[i].first, "call/" + std::to_string(i));
        EXPECT_NE(calls[i].second, engine.MainThreadId());
        // Comparing with the first entry shows that a single thread ran all the calls.
        EXPECT_EQ(calls[i].second, calls[0].second);
    }
}

TEST_F(InteropTest, AFailingUiTaskIsReportedAndTheNextOneStillRuns) {
    std::atomic<int> ran{0};
    const auto activity = NativeActivity::Current();
    // An exception leaving a thread's function would end the process, so the UI thread has to
    // catch it, log it and go on to the next task.
    activity.RunOnUiThread([] { throw NativeInteropException("plugin blew up"); });
    activity.RunOnUiThread([&] { ++ran; });
    device->UiThread().WaitIdle();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "plugin blew up"));
}

TEST_F(InteropTest, NativeMessagesReachTheFirstActiveObjectOnTheMainThreadAtTheNextFrame) {
    engine.Step(0.016);
    // Three objects share the name, so the single entry expected below shows that a message goes
    // to one of them and not to each match.
    auto hidden = engine.CreateObject("Receiver");
    hidden->AddComponent<Listener>();
    hidden->SetActive(false);
    auto first = engine.CreateObject("Receiver");
    first->AddComponent<Listener>();
    auto second = engine.CreateObject("Receiver");
    second->AddComponent<Listener>();

    NativeActivity::Current().RunOnUiThread([] {
        NativeMessaging::SendMessage("Receiver", "OnAnswer", "1");
        NativeMessaging::SendMessage("Nobody", "OnAnswer", "2");
    });
    // Both messages have been sent by now, so an empty list means they are waiting for a frame,
    // not that they are late.
    device->UiThread().WaitIdle();
    EXPECT_TRUE(Listener::Received().empty()) << "delivered before a frame ran";
    engine.Step(0.016);
    ASSERT_EQ(Listener::Received().size(), 1u);
    EXPECT_EQ(Listener::Received()[0], "Receiver:1@main");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Nobody"));
}

TEST_F(InteropTest, AStoppedDeviceRefusesNewTasksAndDropsMessages) {
    // Taken while the device still runs: the point is what an old handle does afterwards.
    const auto activity = NativeActivity::Current();
    EmulatedAndroidDevice::Stop();
    device.reset();
    EXPECT_THROW(activity.RunOnUiThread([] {}), NativeInteropException);
    // Unlike RunOnUiThread, sending does not throw without a device; the message is lost with a
    // warning.
    NativeMessaging::SendMessage("Receiver", "OnAnswer", "1");
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "dropped"));
}

// A bridge call still queued when the device goes (the player exiting right after a dialog was
// asked for) is dropped with the device, not run against it to warn that it has stopped.
TEST_F(InteropTest, CallsStillQueuedWhenTheDeviceGoesAreDroppedQuietly) {
    std::atomic<bool> called{false};
    device->Classes().Register("com.example.Plugin").StaticMethod("Show", [&](const NativeArguments&) {
        called = true;
    });
    const NativeObject plugin("com.example.Plugin");
    const auto activity = NativeActivity::Current();
    std::atomic<bool> release{false};
    // Keeps the UI thread busy, so the task posted next is still queued when the device stops.
    activity.RunOnUiThread([&] { TestSupport::WaitFor([&] { return release.load(); }); });
    activity.RunOnUiThread([plugin] {
        // If the queued call did run against the stopped device, its error would end up in the
        // log, where the last check looks for it.
        try {
            plugin.CallStatic("Show", {});
        } catch (const std::exception& e) {
            Log::Warning(e.what());
        }
    });
    // The release has to come from another thread, because this one is about to block in
    // device.reset() until the running task ends. The short delay lets Stop go first.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    EmulatedAndroidDevice::Stop();
    device.reset(); // the last holder: waits for the running task, drops the queued one
    releaser.join();
    EXPECT_FALSE(called.load());
    EXPECT_FALSE(log->ContainsAny("has stopped"));
}

TEST_F(InteropTest, TheLastOwnerMayLetGoOfTheDeviceFromItsOwnUiThread) {
    // Shared by the test and the task, so it stays valid for whichever of them finishes last.
    struct Handover {
        std::atomic<bool> othersLetGo{false};
        // 1: the device was gone right after the UI thread let go of it; 2: it was still there.
        std::atomic<int> outcome{0};
    };
    const auto handover = std::make_shared<Handover>();
    // Tells whether the device still exists without keeping it alive.
    const std::weak_ptr<EmulatedAndroidDevice> weak = device;
    // A pointer to a handle, so the task can give up that handle itself while it is running.
    auto holder = std::make_shared<std::shared_ptr<EmulatedAndroidDevice>>(device);
    device->UiThread().Post([holder, handover, weak] {
        // Until the others have let go, the reset below would not be the last one. On a timeout
        // the outcome stays 0 and the test fails.
        if (!TestSupport::WaitFor([&] { return handover->othersLetGo.load(); })) {
            return;
        }
        holder->reset(); // the last handle: the device and its UI thread end on this very thread
        handover->outcome = weak.expired() ? 1 : 2;
    });
    // Drops the test's way to the extra handle, then the bridge's hold and the fixture's, and only
    // then raises the flag. Raised earlier, it could let the task run while another owner
    // remained, giving outcome 2.
    holder.reset();
    EmulatedAndroidDevice::Stop();
    device.reset();
    handover->othersLetGo = true;
    ASSERT_TRUE(TestSupport::WaitFor([&] { return handover->outcome.load() != 0; }));
    EXPECT_EQ(handover->outcome.load(), 1);
}

} // namespace
