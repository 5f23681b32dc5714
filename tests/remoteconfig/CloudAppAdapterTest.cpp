#include "remoteconfig/CloudAppAdapter.h"

#include "platform/engine/Log.h"
#include "platform/rx/Scheduler.h"
#include "remoteconfig/ReadySignal.h"
#include "support/WaitFor.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Platform::Runtime::LogLevel;
using Tavrin::Base::Framework::Cloud::Infrastructure::CloudAppAdapter;
using Tavrin::Base::Framework::Cloud::Infrastructure::ReadySignal;
using TestSupport::WaitFor;
namespace Sdk = Platform::Sdk;

// A cloud SDK whose dependency check ends when the test says so.
class HeldCloud final : public Sdk::CloudServices {
public:
    Sdk::Task<Sdk::DependencyStatus> CheckAndFixDependenciesAsync() override {
        ++checks;
        return check.GetTask();
    }
    std::shared_ptr<Sdk::PushMessaging> Messaging() override {
        ++messagingRequests;
        return CloudServices::Messaging();
    }
    Sdk::TaskCompletionSource<Sdk::DependencyStatus> check;
    int checks = 0;
    std::atomic<int> messagingRequests{0};
};

int Count(Platform::Rx::Observable<Platform::Rx::Unit> signal, std::shared_ptr<std::atomic<int>>& counter) {
    counter = std::make_shared<std::atomic<int>>(0);
    signal.Subscribe([c = counter] { ++*c; });
    return counter->load();
}

TEST(CloudAppAdapterTest, ReadySignalReachesASubscriberThatComesAfterTheCheckOnceAsItSubscribes) {
    auto cloud = std::make_shared<HeldCloud>();
    CloudAppAdapter adapter(cloud);
    EXPECT_EQ(cloud->checks, 1);
    cloud->check.SetResult(Sdk::DependencyStatus::Available); // published on this thread, now
    std::shared_ptr<std::atomic<int>> late;
    EXPECT_EQ(Count(CloudAppAdapter::InitializedEmitter(), late), 1);
}

TEST(CloudAppAdapterTest, ReadySignalReachesASubscriberPresentAtThePublicationOnce) {
    auto cloud = std::make_shared<HeldCloud>();
    CloudAppAdapter adapter(cloud);
    std::shared_ptr<std::atomic<int>> early;
    // An earlier adapter of this process may have published already: that one is replayed once.
    const int replayed = Count(CloudAppAdapter::InitializedEmitter(), early);
    ASSERT_LE(replayed, 1);
    cloud->check.SetResult(Sdk::DependencyStatus::Available);
    EXPECT_EQ(early->load(), replayed + 1);
}

TEST(CloudAppAdapterTest, UnavailableDependenciesLogOneErrorAndNothingElseEver) {
    Platform::Runtime::ScopedLogCapture capture;
    auto cloud = std::make_shared<HeldCloud>();
    CloudAppAdapter adapter(cloud);
    std::shared_ptr<std::atomic<int>> subscriber;
    const int before = Count(CloudAppAdapter::InitializedEmitter(), subscriber);
    cloud->check.SetResult(static_cast<Sdk::DependencyStatus>(3));
    EXPECT_EQ(capture->Messages(LogLevel::Error),
              std::vector<std::string>{"Could not resolve all Cloud dependencies: UnavailableMissing"});
    EXPECT_EQ(subscriber->load(), before);
    EXPECT_EQ(cloud->messagingRequests.load(), 0) << "no push listener is registered";
    // Every handler there is gets a message in one go, in the order they were added: once this
    // later one has it, an adapter's handler would have had it too.
    const auto messaging = cloud->Messaging();
    const auto arrived = std::make_shared<std::atomic<bool>>(false);
    messaging->AddMessageReceived([arrived](const Sdk::PushMessage&) { *arrived = true; });
    messaging->Deliver({"sender", "id", "", "", {}});
    ASSERT_TRUE(WaitFor([&] { return arrived->load(); }));
    EXPECT_FALSE(capture->ContainsAny("Received"));
}

TEST(CloudAppAdapterTest, AFailedCheckTaskIsLoggedLikeAnUnavailableDependency) {
    Platform::Runtime::ScopedLogCapture capture;
    auto cloud = std::make_shared<HeldCloud>();
    CloudAppAdapter adapter(cloud);
    cloud->check.SetException(std::make_exception_ptr(std::runtime_error("no services")));
    EXPECT_EQ(capture->Count(LogLevel::Error, "Could not resolve all Cloud dependencies: no services"), 1);
}

// Released by the exit handler, once every static built after it has been torn down.
std::atomic<bool> lateWorkReleased{false};
std::atomic<bool> lateWorkDone{false};

void ReleaseLateWork() {
    lateWorkReleased = true;
    WaitFor([] { return lateWorkDone.load(); });
}

// A check that ends on a pool thread while the process exits (the player quitting, a test binary
// returning from main) still logs and publishes the ready signal: none of that may be gone.
TEST(CloudAppAdapterExitTest, ACheckEndingWhileTheProcessExitsStillLogsAndPublishes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered before the log, the signal and the scheduler are first used, so it runs
            // after their static destructors would have.
            std::atexit(ReleaseLateWork);
            Platform::Runtime::Log::Info("starting");
            auto cloud = std::make_shared<HeldCloud>();
            auto adapter = std::make_shared<CloudAppAdapter>(cloud);
            CloudAppAdapter::InitializedEmitter().Subscribe(
                [] { Platform::Runtime::Log::Info("ready signal received"); });
            Platform::Rx::Scheduler::ThreadPool()->Schedule([cloud] {
                if (!WaitFor([] { return lateWorkReleased.load(); })) {
                    return;
                }
                cloud->check.SetResult(Sdk::DependencyStatus::Available);
                Platform::Runtime::Log::Info("late line");
                lateWorkDone = true;
            });
            std::exit(0);
        },
        testing::ExitedWithCode(0), "ready signal received(.|\n)*late line");
}

// The token is a send-to-this-device credential: the log shows only its last four characters.
TEST(CloudAppAdapterTest, LogsEachRegistrationTokenByItsTailAndEachMessage) {
    Platform::Runtime::ScopedLogCapture capture;
    auto cloud = std::make_shared<Sdk::CloudServices>();
    CloudAppAdapter adapter(cloud); // the stand-in's check completes on a pool thread
    const std::string token = cloud->Messaging()->Token();
    ASSERT_GT(token.size(), 8u);
    ASSERT_TRUE(WaitFor([&] {
        return capture->Contains(LogLevel::Info,
                                 "Received Registration Token: ********" + token.substr(token.size() - 4));
    }));
    EXPECT_FALSE(capture->ContainsAny(token.substr(0, token.size() - 4)));
    cloud->Messaging()->Deliver({"sender-1", "m1", "Hi", "there", {}});
    cloud->Messaging()->Deliver({"sender-2", "m2", "", "", {}});
    ASSERT_TRUE(
        WaitFor([&] { return capture->Count(LogLevel::Info, "Received a new message from: ") == 2; }));
    EXPECT_TRUE(capture->Contains(LogLevel::Info, "Received a new message from: sender-1"));
    EXPECT_TRUE(capture->Contains(LogLevel::Info, "Received a new message from: sender-2"));
    EXPECT_EQ(capture->Count(LogLevel::Info, "Received Registration Token: "), 1);
}

TEST(CloudAppAdapterTest, TheStandInCheckCompletesOnAWorkerThreadWithTheForcedStatus) {
    Sdk::CloudServices cloud({Sdk::DependencyStatus::UnavailableUpdating, {}});
    const auto task = cloud.CheckAndFixDependenciesAsync();
    std::atomic<bool> elsewhere{false};
    std::atomic<bool> done{false};
    const auto caller = std::this_thread::get_id();
    task.ContinueWith([&](const Sdk::Task<Sdk::DependencyStatus>&) {
        elsewhere = std::this_thread::get_id() != caller;
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    EXPECT_TRUE(elsewhere.load());
    EXPECT_EQ(task.Result(), Sdk::DependencyStatus::UnavailableUpdating);
}

// Publication on a worker thread racing subscriptions on this thread: each subscriber gets the
// publication exactly once, whichever comes first. Run it under the thread sanitizer too.
TEST(ReadySignalStressTest, PublicationRacingSubscriptionsDeliversExactlyOnce) {
    constexpr int Rounds = 2000;
    constexpr int Subscribers = 4;
    for (int round = 0; round < Rounds; ++round) {
        ReadySignal signal;
        std::atomic<bool> go{false};
        std::thread publisher([&] {
            while (!go.load(std::memory_order_acquire)) {
            }
            signal.Publish();
        });
        std::array<std::shared_ptr<std::atomic<int>>, Subscribers> counts;
        go.store(true, std::memory_order_release);
        for (auto& count : counts) {
            count = std::make_shared<std::atomic<int>>(0);
            signal.AsObservable().Subscribe([count] { ++*count; });
        }
        publisher.join();
        for (const auto& count : counts) {
            ASSERT_EQ(count->load(), 1) << "round " << round;
        }
    }
}

TEST(ReadySignalStressTest, TwoPublishersAtOnceReachAPresentSubscriberTwiceAndALateOneOnce) {
    for (int round = 0; round < 500; ++round) {
        ReadySignal signal;
        auto early = std::make_shared<std::atomic<int>>(0);
        signal.AsObservable().Subscribe([early] { ++*early; });
        std::atomic<bool> go{false};
        auto publish = [&] {
            while (!go.load(std::memory_order_acquire)) {
            }
            signal.Publish();
        };
        std::thread first(publish);
        std::thread second(publish);
        go.store(true, std::memory_order_release);
        first.join();
        second.join();
        auto late = std::make_shared<std::atomic<int>>(0);
        signal.AsObservable().Subscribe([late] { ++*late; });
        ASSERT_EQ(early->load(), 2) << "round " << round;
        ASSERT_EQ(late->load(), 1) << "round " << round;
    }
}

TEST(ReadySignalStressTest, CloudCheckOnAPoolThreadRacingTheMainThreadSubscriber) {
    // The real path: the stand-in's check finishes on a pool thread while this thread subscribes.
    for (int round = 0; round < 300; ++round) {
        auto cloud = std::make_shared<Sdk::CloudServices>();
        std::shared_ptr<std::atomic<int>> before;
        const int replayed = Count(CloudAppAdapter::InitializedEmitter(), before);
        CloudAppAdapter adapter(cloud);
        std::shared_ptr<std::atomic<int>> racing;
        Count(CloudAppAdapter::InitializedEmitter(), racing);
        // Present before the check: this round's publication exactly once.
        ASSERT_TRUE(WaitFor([&] { return before->load() >= replayed + 1; }));
        ASSERT_EQ(before->load(), replayed + 1) << "round " << round;
        ASSERT_TRUE(WaitFor([&] { return racing->load() >= 1; }));
    }
}

} // namespace
