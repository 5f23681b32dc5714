#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/RemoteConfigDocument.h"
#include "support/ReservedPort.h"
#include "support/WaitFor.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <random>
#include <thread>

namespace {

namespace Sdk = Platform::Sdk;
using Platform::Runtime::LogLevel;
using testing::ElementsAre;
using TestSupport::WaitFor;

class TempDir {
public:
    TempDir() {
        std::random_device device;
        path = std::filesystem::temp_directory_path() /
               ("zimble-rc-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return "file://" + (path / name).string();
    }
    std::filesystem::path path;
};

// Waits for the task, stepping the engine when there is one (http fetches need frames).
void Await(const Sdk::Task<Sdk::TaskDone>& task, Platform::Runtime::Engine* engine = nullptr) {
    ASSERT_TRUE(WaitFor([&] { return task.IsCompleted(); },
                        [&] {
                            if (engine != nullptr) {
                                engine->Step(1.0 / 60.0);
                            }
                        }));
}

std::shared_ptr<Sdk::RemoteConfig> Service(const std::string& address,
                                           Sdk::RemoteConfigOptions options = {}) {
    options.Address = address;
    auto service = std::make_shared<Sdk::RemoteConfig>(options);
    service->SetDefaults({{"config_gameplay_seconds", 18}, {"volume", 0.5f}});
    return service;
}

TEST(RemoteConfigStandInTest, FetchedDocumentBecomesActiveOnlyOnActivation) {
    TempDir dir;
    auto service = Service(dir.Write("doc.json", R"({"config_gameplay_seconds": 5, "ratio": 2.5, "on": true,
                                                     "name": "zimble", "big": 12345678901})"));
    EXPECT_EQ(service->GetValue("config_gameplay_seconds").StringValue, "18");
    auto task = service->FetchAsync(std::chrono::seconds(0));
    Await(task);
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_EQ(service->Info().LastFetchStatus, Sdk::FetchStatus::Success);
    EXPECT_EQ(service->GetValue("config_gameplay_seconds").StringValue, "18") << "not active before Activate";
    EXPECT_TRUE(service->Activate());
    EXPECT_FALSE(service->Activate());
    const auto value = service->GetValue("config_gameplay_seconds");
    EXPECT_EQ(value.StringValue, "5");
    EXPECT_EQ(value.Source, Sdk::ValueSource::RemoteValue);
    EXPECT_EQ(service->GetValue("ratio").StringValue, "2.5");
    EXPECT_EQ(service->GetValue("on").StringValue, "true");
    EXPECT_EQ(service->GetValue("big").StringValue, "12345678901");
    EXPECT_EQ(service->GetValue("volume").Source, Sdk::ValueSource::DefaultValue);
    EXPECT_EQ(service->GetValue("volume").StringValue, "0.5");
    EXPECT_EQ(service->GetValue("missing").Source, Sdk::ValueSource::StaticValue);
    EXPECT_EQ(service->GetValue("missing").StringValue, "");
    EXPECT_THAT(service->Keys(),
                ElementsAre("big", "config_gameplay_seconds", "name", "on", "ratio", "volume"));
}

TEST(RemoteConfigStandInTest, BadDocumentsAndAddressesFailTheFetchAndKeepTheDefaults) {
    TempDir dir;
    const struct {
        std::string Address;
        std::string Why;
    } cases[] = {
        {dir.Write("text.json", "config_gameplay_seconds = 5"), "not JSON"},
        {dir.Write("list.json", "[5]"), "not a JSON object"},
        {dir.Write("empty.json", ""), "not JSON"},
        {dir.Write("big.json", "{\"k\": \"" + std::string(Sdk::RemoteConfigDocument::MaxBytes, 'x') + "\"}"),
         "larger than"},
        {dir.Write("deep.json", "{\"k\": " + std::string(20000, '[') + std::string(20000, ']') + "}"),
         "nested deeper than 64 levels"},
        {"file://" + (dir.path / "absent.json").string(), "cannot open"},
        {"file://relative/doc.json", "absolute path"},
        {"ftp://example.org/doc.json", "neither file:// nor http(s)://"},
        {"", "no document address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address.substr(0, 80));
        Platform::Runtime::ScopedLogCapture capture;
        auto service = Service(c.Address);
        auto task = service->FetchAsync(std::chrono::seconds(0));
        Await(task);
        EXPECT_TRUE(task.IsFaulted());
        EXPECT_EQ(service->Info().LastFetchStatus, Sdk::FetchStatus::Failure);
        EXPECT_EQ(service->Info().LastFetchFailureReason, Sdk::FetchFailureReason::Error);
        EXPECT_FALSE(service->Activate());
        EXPECT_EQ(service->GetValue("config_gameplay_seconds").StringValue, "18");
        EXPECT_TRUE(capture->Contains(LogLevel::Warning, c.Why));
    }
}

TEST(RemoteConfigStandInTest, ValuesOfTheWrongKindAreLeftOutAndNamed) {
    TempDir dir;
    Platform::Runtime::ScopedLogCapture capture;
    auto service = Service(dir.Write(
        "doc.json", R"({"config_gameplay_seconds": [5], "other": {"a": 1}, "ok": null, "fine": "7"})"));
    Await(service->FetchAsync(std::chrono::seconds(0)));
    EXPECT_EQ(service->Info().LastFetchStatus, Sdk::FetchStatus::Success);
    service->Activate();
    EXPECT_EQ(service->GetValue("config_gameplay_seconds").StringValue, "18");
    EXPECT_EQ(service->GetValue("config_gameplay_seconds").Source, Sdk::ValueSource::DefaultValue);
    EXPECT_EQ(service->GetValue("fine").StringValue, "7");
    EXPECT_EQ(capture->Count(LogLevel::Warning, "is not text, a number or a boolean"), 3);
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "\"config_gameplay_seconds\""));
}

TEST(RemoteConfigStandInTest, FetchingTooOftenIsThrottledUntilTheWindowHasPassed) {
    TempDir dir;
    auto now = std::make_shared<std::chrono::system_clock::time_point>(std::chrono::seconds(1800000000));
    Sdk::RemoteConfigOptions options;
    options.WallClock = [now] { return *now; };
    options.MaxFetchesPerWindow = 3;
    options.ThrottleWindow = std::chrono::seconds(600);
    auto service = Service(dir.Write("doc.json", "{}"), options);
    const auto first = *now;
    for (int i = 0; i < 3; ++i) {
        Await(service->FetchAsync(std::chrono::seconds(0)));
        EXPECT_EQ(service->Info().LastFetchStatus, Sdk::FetchStatus::Success);
        *now += std::chrono::seconds(10);
    }
    auto throttled = service->FetchAsync(std::chrono::seconds(0));
    Await(throttled);
    EXPECT_TRUE(throttled.IsFaulted());
    const auto info = service->Info();
    EXPECT_EQ(info.LastFetchStatus, Sdk::FetchStatus::Failure);
    EXPECT_EQ(info.LastFetchFailureReason, Sdk::FetchFailureReason::Throttled);
    EXPECT_EQ(info.ThrottledEndTime, first + std::chrono::seconds(600));
    EXPECT_THROW(throttled.Result(), Sdk::FetchThrottledException);
    *now = first + std::chrono::seconds(599);
    Await(service->FetchAsync(std::chrono::seconds(0)));
    EXPECT_EQ(service->Info().LastFetchFailureReason, Sdk::FetchFailureReason::Throttled);
    *now = first + std::chrono::seconds(600);
    Await(service->FetchAsync(std::chrono::seconds(0)));
    EXPECT_EQ(service->Info().LastFetchStatus, Sdk::FetchStatus::Success);
}

TEST(RemoteConfigStandInTest, ACacheExpirationAnswersFromTheCacheAndZeroAlwaysAsks) {
    TempDir dir;
    auto service = Service(dir.Write("doc.json", R"({"a": 1})"));
    Await(service->FetchAsync(std::chrono::seconds(0)));
    std::filesystem::remove(dir.path / "doc.json");
    auto cached = service->FetchAsync(std::chrono::seconds(3600));
    Await(cached);
    EXPECT_FALSE(cached.IsFaulted());
    Platform::Runtime::ScopedLogCapture capture;
    auto fresh = service->FetchAsync(std::chrono::seconds(0));
    Await(fresh);
    EXPECT_TRUE(fresh.IsFaulted());
    EXPECT_EQ(service->Info().LastFetchFailureReason, Sdk::FetchFailureReason::Error);
    EXPECT_TRUE(capture->Contains(LogLevel::Warning, "cannot open")) << "the document is gone";
}

TEST(RemoteConfigStandInTest, TasksCompleteOnAWorkerThread) {
    TempDir dir;
    auto service = Service(dir.Write("doc.json", "{}"));
    auto task = service->FetchAsync(std::chrono::seconds(0));
    std::atomic<bool> done{false};
    std::atomic<bool> elsewhere{false};
    const auto caller = std::this_thread::get_id();
    task.ContinueWith([&](const Sdk::Task<Sdk::TaskDone>&) {
        elsewhere = std::this_thread::get_id() != caller;
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    EXPECT_TRUE(elsewhere.load());
}

// A document server on 127.0.0.1 with a free port.
class DocumentServer {
public:
    DocumentServer() {
        server.Get("/doc.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"config_gameplay_seconds": 5})", "application/json");
        });
        server.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("oops", "text/plain");
        });
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mutex);
            released.wait_for(lock, std::chrono::seconds(10), [this] { return stop; });
            response.set_content("{}", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        EXPECT_TRUE(WaitFor([this] { return server.is_running(); })) << "the document server did not start";
    }
    ~DocumentServer() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        released.notify_all();
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    std::string UrlWithSecrets(const std::string& path) const {
        return "http://user:hunter2@127.0.0.1:" + std::to_string(port) + path + "?token=abc123";
    }

private:
    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable released;
    bool stop = false;
};

TEST(RemoteConfigStandInTest, FetchesOverHttpThroughTheEngineWebRequest) {
    DocumentServer server;
    Platform::Runtime::Engine engine;
    auto service = Service(server.Url("/doc.json"));
    auto task = service->FetchAsync(std::chrono::seconds(0));
    Await(task, &engine);
    ASSERT_FALSE(task.IsFaulted());
    service->Activate();
    EXPECT_EQ(service->GetValue("config_gameplay_seconds").StringValue, "5");
}

TEST(RemoteConfigStandInTest, HttpFailuresKeepTheDefaultsAndNeverLogCredentials) {
    DocumentServer server;
    Platform::Runtime::Engine engine;
    Sdk::RemoteConfigOptions options;
    options.TimeoutSeconds = 1;
    const TestSupport::ReservedPort nobody;
    const struct {
        std::string Address;
        std::string Why;
    } cases[] = {
        {server.UrlWithSecrets("/broken"), "the server answered 500"},
        {server.Url("/stall"), "network error"},
        {nobody.Url("/doc.json"), "network error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        Platform::Runtime::ScopedLogCapture capture;
        auto service = Service(c.Address, options);
        auto task = service->FetchAsync(std::chrono::seconds(0));
        Await(task, &engine);
        EXPECT_TRUE(task.IsFaulted());
        EXPECT_EQ(service->Info().LastFetchFailureReason, Sdk::FetchFailureReason::Error);
        EXPECT_EQ(service->GetValue("config_gameplay_seconds").StringValue, "18");
        EXPECT_TRUE(capture->Contains(LogLevel::Warning, c.Why));
        EXPECT_FALSE(capture->ContainsAny("hunter2"));
        EXPECT_FALSE(capture->ContainsAny("abc123"));
    }
}

TEST(RemoteConfigStandInTest, HttpWithoutARunningEngineFails) {
    const TestSupport::ReservedPort nobody;
    auto service = Service(nobody.Url("/doc.json"));
    auto task = service->FetchAsync(std::chrono::seconds(0));
    Await(task);
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_EQ(service->Info().LastFetchFailureReason, Sdk::FetchFailureReason::Error);
    try {
        task.Result();
        ADD_FAILURE() << "a faulted task gave a result";
    } catch (const Sdk::FetchFailedException& failure) {
        EXPECT_THAT(failure.what(), testing::HasSubstr("the game runtime is not running"));
    }
}

} // namespace
