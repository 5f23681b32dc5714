/*
 * Exercises the engine's services: messages from native code, event listeners, application and
 * device settings, log sinks and the rule of one engine per process. Messages are queued by name
 * and turn into component calls during Step, which the tests read back from the shared Trace() and
 * the captured log. Application, SystemInfo and Log keep process-wide state, so tests that change
 * it restore it before they end.
 */
#include "EngineTestSupport.h"
#include "platform/engine/Application.h"
#include "platform/engine/BindableEvent.h"
#include "platform/engine/ComponentRegistry.h"

#include <fstream>

using namespace EngineTest;

namespace {
// Leaves one line in Trace() per call, which shows both what ran and in which order. Messages name
// an operation by its registered string, not by the C++ method.
class Receiver : public Component {
public:
    void OnAnswer(std::string text) { Trace().push_back("answer " + text); }
    void Ping() { Trace().push_back("ping"); }
    static void Register(ComponentRegistry& r) {
        r.Register<Receiver>("Receiver")
            .Operation("OnAnswer", &Receiver::OnAnswer)
            .Operation("Ping", &Receiver::Ping);
    }
};
} // namespace

TEST_F(EngineFixture, NativeMessagesReachANamedObjectOnTheNextFrame) {
    Receiver::Register(ComponentRegistry::Global());
    engine.CreateObject("Popups")->AddComponent<Receiver>();
    std::thread other([&] {
        engine.PostNativeMessage("Popups", "OnAnswer", "1");
        // Ping takes no parameter, so the text sent with it is dropped and the call still goes
        // through.
        engine.PostNativeMessage("Popups", "Ping", "ignored");
        engine.PostNativeMessage("Nobody", "OnAnswer", "2");
        engine.PostNativeMessage("Popups", "Missing", "3");
    });
    // With the sender finished, an empty trace proves that posting only queues and that delivery
    // waits for Step.
    other.join();
    EXPECT_TRUE(Trace().empty());
    engine.Step(0.1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"answer 1", "ping"}));
    // An unknown object or operation costs a warning, not an exception out of Step.
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "'Nobody'"));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Missing has no receiver"));
}

TEST_F(EngineFixture, EventListenersRunInOrderAndOneFailureDoesNotStopTheOthers) {
    BindableEvent<int> event;
    std::vector<int> seen;
    auto first = event.AddListener([&](int v) { seen.push_back(v); });
    // Sits between two working listeners, so the 10 in the result shows that Invoke carried on
    // after the throw.
    event.AddListener([](int) { throw std::runtime_error("listener failed"); });
    event.AddListener([&](int v) {
        seen.push_back(v * 10);
        event.AddListener([&](int) { seen.push_back(-1); }); // from the next Invoke on
    });
    event.Invoke(1);
    EXPECT_EQ(seen, (std::vector<int>{1, 10}));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "listener failed"));
    event.RemoveListener(first);
    seen.clear();
    event.Invoke(2);
    // The listener added during Invoke(1) gives the -1. Invoke(2) adds one more, which has to wait
    // in turn, so -1 appears only once.
    EXPECT_EQ(seen, (std::vector<int>{20, -1}));
}

TEST(ApplicationInfo, SettingsPlatformAndReachability) {
    // These settings outlive a test, so start from the defaults.
    Application::Reset();
    EXPECT_EQ(Application::Platform(), RuntimePlatform::LinuxPlayer);
    Application::SetIdentifier("com.tavrin.zimble");
    Application::SetPlatform(RuntimePlatform::Android);
    EXPECT_EQ(Application::Identifier(), "com.tavrin.zimble");
    EXPECT_TRUE(Application::IsMobilePlatform());
    EXPECT_FALSE(Application::IsEditor());
    EXPECT_EQ(RuntimePlatformName(Application::Platform()), "Android");
    Application::SetInternetReachabilityOverride(NetworkReachability::NotReachable);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::NotReachable);
    Application::SetInternetReachabilityOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Application::InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    // Without this, later tests in the process would still run as Android.
    Application::Reset();
}

TEST(ApplicationInfo, DeviceIdentifierIsStableHexAndHidesTheMachineId) {
    std::string id = SystemInfo::DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    EXPECT_EQ(id, SystemInfo::DeviceUniqueIdentifier());
    // The file may be absent, and then this check is skipped. A machine id is itself 32 hex
    // digits, so it can only be found in the identifier if the two are equal.
    std::ifstream machine("/etc/machine-id");
    std::string raw;
    if (machine >> raw) {
        EXPECT_EQ(id.find(raw), std::string::npos);
    }
    SystemInfo::SetDeviceUniqueIdentifierOverride("test-device");
    EXPECT_EQ(SystemInfo::DeviceUniqueIdentifier(), "test-device");
    // Clears the override, or later callers would still get "test-device".
    SystemInfo::SetDeviceUniqueIdentifierOverride(std::nullopt);
}

TEST(EngineLog, SinksSeeEveryLineWithItsLevel) {
    ScopedLogCapture capture;
    // The process id keeps test runs going on side by side from writing to one file.
    auto path =
        std::filesystem::temp_directory_path() / ("zimble-log-" + std::to_string(::getpid()) + ".txt");
    auto file = std::make_shared<FileLogSink>(path.string());
    ASSERT_TRUE(file->IsOpen());
    Log::AddSink(file);
    Log::Info("[INFO] Attempting to load scene: game...");
    Log::Warning("careful");
    Log::Error("broken");
    // From here on only the capture listens, so "after" is expected there and not in the file.
    Log::RemoveSink(file);
    Log::Info("after");
    // Lets go of the test's handle before reading, so the sink can close its file.
    file.reset();
    EXPECT_EQ(capture->Messages(LogLevel::Info),
              (std::vector<std::string>{"[INFO] Attempting to load scene: game...", "after"}));
    EXPECT_EQ(capture->Count(LogLevel::Warning, "careful"), 1);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A message that names its own level is not told it twice.
    EXPECT_EQ(text, "[INFO] Attempting to load scene: game...\nWarning: careful\nError: broken\n");
    std::filesystem::remove(path);
}

TEST(EngineSingleton, OnlyOneEngineAtATime) {
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
    EXPECT_THROW(Engine::Current(), std::logic_error);
    {
        Engine engine;
        EXPECT_EQ(&Engine::Current(), &engine);
        // A refused second engine must leave the first one registered, which the next line checks.
        EXPECT_THROW(Engine second, std::logic_error);
        EXPECT_EQ(&Engine::Current(), &engine);
    }
    // Leaving the block destroyed the engine, and that has to free the place for another.
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
}
