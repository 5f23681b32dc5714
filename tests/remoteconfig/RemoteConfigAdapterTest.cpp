#include "remoteconfig/RemoteConfigAdapter.h"

#include "platform/engine/Log.h"
#include "platform/rx/Subject.h"
#include "remoteconfig/VoidRemoteConfigDefaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace Tavrin::Base::Framework::RemoteConfig;
using Platform::Runtime::LogLevel;
namespace Sdk = Platform::Sdk;
using testing::ElementsAre;
using testing::ElementsAreArray;

class GameDefaults final : public Domain::RemoteConfigDefaults {
public:
    const Sdk::Properties& Get() const override { return table; }
    Sdk::Properties table{{"config_gameplay_seconds", 18}};
};

// The service with every outcome in the test's hands: the fetch task ends when the test says, and
// the fetch information reads what the test set.
class ScriptedRemoteConfig final : public Sdk::RemoteConfig {
public:
    void SetDefaults(const Sdk::Properties& values) override {
        for (const auto& [key, value] : values) {
            defaults[key] = Sdk::ToInvariantText(value);
        }
    }
    Sdk::Task<Sdk::TaskDone> FetchAsync(std::chrono::seconds cacheExpiration) override {
        fetchExpirations.push_back(cacheExpiration);
        return fetch.GetTask();
    }
    bool Activate() override {
        ++activations;
        active = remote;
        return true;
    }
    Sdk::ConfigInfo Info() const override { return info; }
    std::vector<std::string> Keys() const override {
        std::map<std::string, int> keys;
        for (const auto& [k, v] : defaults)
            keys[k];
        for (const auto& [k, v] : active)
            keys[k];
        std::vector<std::string> list;
        for (const auto& [k, v] : keys)
            list.push_back(k);
        return list;
    }
    Sdk::ConfigValue GetValue(const std::string& key) const override {
        if (active.contains(key))
            return {active.at(key), Sdk::ValueSource::RemoteValue};
        if (defaults.contains(key))
            return {defaults.at(key), Sdk::ValueSource::DefaultValue};
        return {};
    }

    Sdk::TaskCompletionSource<Sdk::TaskDone> fetch;
    std::vector<std::chrono::seconds> fetchExpirations;
    Sdk::ConfigInfo info;
    std::map<std::string, std::string> defaults, remote{{"config_gameplay_seconds", "5"}}, active;
    int activations = 0;
};

class RemoteConfigAdapterTest : public testing::Test {
protected:
    // A fetch left running holds its continuation, which holds the service: end it.
    ~RemoteConfigAdapterTest() override { sdk->fetch.SetCanceled(); }

    std::unique_ptr<Infrastructure::RemoteConfigAdapter>
    Make(std::shared_ptr<Domain::RemoteConfigDefaults> defaults) {
        return std::make_unique<Infrastructure::RemoteConfigAdapter>(std::move(defaults), sdk,
                                                                     ready.AsObservable());
    }
    std::vector<std::string> Lines() const { return capture.Sink().Messages(LogLevel::Info); }

    mutable Platform::Runtime::ScopedLogCapture capture;
    std::shared_ptr<ScriptedRemoteConfig> sdk = std::make_shared<ScriptedRemoteConfig>();
    Platform::Rx::Subject<Platform::Rx::Unit> ready;
};

TEST_F(RemoteConfigAdapterTest, AnswersEmptyTextUntilReadyThenTheDefaultWhileFetching) {
    auto adapter = Make(std::make_shared<GameDefaults>());
    EXPECT_EQ(adapter->GetValue("config_gameplay_seconds"), "");
    EXPECT_TRUE(Lines().empty());
    ready.OnNext({});
    EXPECT_EQ(adapter->GetValue("config_gameplay_seconds"), "18");
    EXPECT_THAT(Lines(), ElementsAre("RemoteConfig setting defaults...", "RemoteConfig defaults set.",
                                     "Fetching data..."));
    EXPECT_THAT(sdk->fetchExpirations, ElementsAre(std::chrono::seconds(0)));
}

struct Outcome {
    const char* Name;
    Sdk::TaskStatus Ending;
    Sdk::FetchStatus Status;
    Sdk::FetchFailureReason Reason;
    std::vector<std::string> Expected; // after "Fetching data...", before "Current Keys:"
    bool Activated;
};

TEST_F(RemoteConfigAdapterTest, EachFetchOutcomeLogsItsLinesThenTheKeyList) {
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1798000000));
    const std::string stamp = Sdk::FormatDateTime(when);
    const std::vector<Outcome> outcomes = {
        {"success",
         Sdk::TaskStatus::RanToCompletion,
         Sdk::FetchStatus::Success,
         Sdk::FetchFailureReason::Invalid,
         {"Fetch completed successfully!", "Remote data loaded and ready (last fetch time " + stamp + ")."},
         true},
        {"throttled",
         Sdk::TaskStatus::Faulted,
         Sdk::FetchStatus::Failure,
         Sdk::FetchFailureReason::Throttled,
         {"Fetch encountered an error.", "Fetch throttled until " + stamp},
         false},
        {"error",
         Sdk::TaskStatus::Faulted,
         Sdk::FetchStatus::Failure,
         Sdk::FetchFailureReason::Error,
         {"Fetch encountered an error.", "Fetch failed for unknown reason"},
         false},
        {"failure, other reason",
         Sdk::TaskStatus::Faulted,
         Sdk::FetchStatus::Failure,
         Sdk::FetchFailureReason::Invalid,
         {"Fetch encountered an error."},
         false},
        {"cancelled",
         Sdk::TaskStatus::Canceled,
         Sdk::FetchStatus::Failure,
         Sdk::FetchFailureReason::Invalid,
         {"Fetch canceled."},
         false},
        {"pending",
         Sdk::TaskStatus::RanToCompletion,
         Sdk::FetchStatus::Pending,
         Sdk::FetchFailureReason::Invalid,
         {"Fetch completed successfully!", "Latest Fetch call still pending."},
         false},
        {"unrecognised status",
         Sdk::TaskStatus::RanToCompletion,
         Sdk::FetchStatus::NeverFetched,
         Sdk::FetchFailureReason::Invalid,
         {"Fetch completed successfully!"},
         false},
    };
    for (const auto& outcome : outcomes) {
        SCOPED_TRACE(outcome.Name);
        capture->Clear();
        sdk = std::make_shared<ScriptedRemoteConfig>();
        Platform::Rx::Subject<Platform::Rx::Unit> signal;
        Infrastructure::RemoteConfigAdapter adapter(std::make_shared<GameDefaults>(), sdk,
                                                    signal.AsObservable());
        sdk->info = {outcome.Status, outcome.Reason, when, when};
        signal.OnNext({});
        if (outcome.Ending == Sdk::TaskStatus::RanToCompletion) {
            sdk->fetch.SetResult({});
        } else if (outcome.Ending == Sdk::TaskStatus::Faulted) {
            sdk->fetch.SetException(std::make_exception_ptr(Sdk::FetchFailedException("down")));
        } else {
            sdk->fetch.SetCanceled();
        }
        std::vector<std::string> expected{"RemoteConfig setting defaults...", "RemoteConfig defaults set.",
                                          "Fetching data..."};
        expected.insert(expected.end(), outcome.Expected.begin(), outcome.Expected.end());
        const std::string value = outcome.Activated ? "5 (RemoteValue)" : "18 (DefaultValue)";
        expected.push_back("Current Keys:");
        expected.push_back("    config_gameplay_seconds = " + value + "\n");
        EXPECT_THAT(Lines(), ElementsAreArray(expected));
        EXPECT_EQ(sdk->activations, outcome.Activated ? 1 : 0);
        EXPECT_EQ(adapter.GetValue("config_gameplay_seconds"), outcome.Activated ? "5" : "18");
    }
}

TEST_F(RemoteConfigAdapterTest, WithoutDefaultsAFailedFetchLeavesEveryLookupEmpty) {
    auto adapter = Make(std::make_shared<Domain::VoidRemoteConfigDefaults>());
    ready.OnNext({});
    sdk->info.LastFetchStatus = Sdk::FetchStatus::Failure;
    sdk->info.LastFetchFailureReason = Sdk::FetchFailureReason::Error;
    sdk->fetch.SetException(std::make_exception_ptr(Sdk::FetchFailedException("down")));
    EXPECT_EQ(adapter->GetValue("config_gameplay_seconds"), "");
    EXPECT_EQ(adapter->GetValue("anything"), "");
    // The key list is one entry even when it is empty.
    EXPECT_EQ(Lines().back(), "");
    EXPECT_EQ(Lines()[Lines().size() - 2], "Current Keys:");
}

TEST_F(RemoteConfigAdapterTest, EveryKeyLineEndsWithALineBreak) {
    auto defaults = std::make_shared<GameDefaults>();
    defaults->table.Set("a_flag", true);
    defaults->table.Set("b_ratio", 0.25f);
    auto adapter = Make(defaults);
    ready.OnNext({});
    sdk->info.LastFetchStatus = Sdk::FetchStatus::Pending;
    sdk->fetch.SetResult({});
    EXPECT_EQ(Lines().back(), "    a_flag = true (DefaultValue)\n"
                              "    b_ratio = 0.25 (DefaultValue)\n"
                              "    config_gameplay_seconds = 18 (DefaultValue)\n");
}

// A remote key or value with a line break or an escape would otherwise add lines of its own to the
// list, or colour the terminal.
TEST_F(RemoteConfigAdapterTest, RemoteKeysAndValuesCannotForgeLinesOfTheKeyList) {
    auto adapter = Make(std::make_shared<GameDefaults>());
    sdk->remote = {{"x\n[ERROR] forged line", "1"}, {"y", "2\r\x1b[31mred"}};
    ready.OnNext({});
    sdk->info.LastFetchStatus = Sdk::FetchStatus::Success;
    sdk->fetch.SetResult({});
    EXPECT_EQ(Lines().back(), "    config_gameplay_seconds = 18 (DefaultValue)\n"
                              "    x\\x0a[ERROR] forged line = 1 (RemoteValue)\n"
                              "    y = 2\\x0d\\x1b[31mred (RemoteValue)\n");
}

TEST_F(RemoteConfigAdapterTest, FetchesOncePerReadySignal) {
    auto adapter = Make(std::make_shared<GameDefaults>());
    ready.OnNext({});
    EXPECT_EQ(sdk->fetchExpirations.size(), 1u);
    ready.OnNext({});
    EXPECT_EQ(sdk->fetchExpirations.size(), 2u);
}

TEST(VoidRemoteConfigDefaultsTest, IsEmpty) {
    EXPECT_TRUE(Domain::VoidRemoteConfigDefaults().Get().Empty());
}

} // namespace
