/*
 * Checks what happens to work still pending when an engine is destroyed, and to work handed over
 * afterwards. One test keeps a tween and a held HTTP request open, drops the engine, and expects
 * both streams to fail. The other schedules main-thread work in several ways and expects each
 * piece either to reach its error callback or to be counted in a log message. Order matters in
 * both: the work must be in flight before the engine is reset, and the assertions follow the
 * reset.
 */
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "reactive/RxTween.h"
#include "web/client/ReactiveWebClient.h"
#include "web/support/LocalServers.h"
#include "web/support/WebClientHarness.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace Kelvane::Web::Client;
using Tavrin::Base::Utils::RxTweener::Easings;
using Tavrin::Base::Utils::RxTweener::RxTween;
using WebTestSupport::Recorder;
namespace Runtime = Platform::Runtime;

namespace {

// Subscribes with a recorder that outlives the engine.
template <class T>
std::shared_ptr<Recorder<T>> Record(const Platform::Rx::Observable<T>& stream) {
    auto recorder = std::make_shared<Recorder<T>>();
    stream.Subscribe([recorder](const T& value) { recorder->values.push_back(value); },
                     [recorder](std::exception_ptr error) { recorder->error = error; },
                     [recorder] { recorder->completed = true; });
    return recorder;
}

// A program that drops its engine while a tween runs and a request waits for its answer hears of
// both: each fails with EngineStopped, so a loop waiting for them ends.
TEST(EngineStopTest, ATweenAndARequestInFlightEndWithEngineStopped) {
    // Declared before the server, so the flags are destroyed after it; its handler reads both by
    // reference.
    std::atomic<bool> asked{false};
    std::atomic<bool> released{false};
    WebTestSupport::LocalServer server;
    server.Routes().Get("/hold", [&](const httplib::Request&, httplib::Response& res) {
        asked = true;
        // Holds the answer back so that the request is still open when the engine goes. The loop
        // ends by itself after 3000 * 10 ms = 30 s, which matters when an assertion below returns
        // before the release.
        for (int i = 0; i < 3000 && !released; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        res.set_content("late", "text/plain");
    });
    server.Start();

    auto engine = std::make_unique<Runtime::Engine>();
    Runtime::Application::SetInternetReachabilityOverride(
        Runtime::NetworkReachability::ReachableViaLocalAreaNetwork);
    const auto tween = Record(RxTween::Make(0.0f, 1.0f, 10.0f, Easings::Linear));
    const auto request = Record(ReactiveWebClient::Create()->Get(server.Url("/hold"))->Send());
    // Runs the engine until the handler has been entered; before that the request might not have
    // reached the server at all.
    ASSERT_TRUE(engine->RunUntil([&] { return asked.load(); }, 30.0));
    // At least one value shows that the tween was already running when it was cut off.
    ASSERT_FALSE(tween->values.empty());

    // The engine goes first and the handler is released second, so the answer cannot arrive while
    // the engine could still deliver it.
    engine.reset();
    released = true;

    for (const auto* seen : {&tween->error, &request->error}) {
        ASSERT_TRUE(*seen);
        try {
            std::rethrow_exception(*seen);
        } catch (const Runtime::EngineStopped& e) {
            EXPECT_STREQ(e.what(), "The engine stopped");
        } catch (...) {
            ADD_FAILURE() << "another error";
        }
    }
    // An error ends a stream, so the tween must not complete as well, and the late answer must not
    // show up as a value.
    EXPECT_FALSE(tween->completed);
    EXPECT_TRUE(request->values.empty());
}

// Work scheduled for the main thread of an engine that has gone is not dropped in silence.
TEST(EngineStopTest, MainThreadWorkAfterTheEngineIsReportedOrFailed) {
    Runtime::ScopedLogCapture capture;
    auto engine = std::make_unique<Runtime::Engine>();
    const auto mainThread = Platform::Rx::Scheduler::MainThread();
    int ran = 0;
    mainThread->Schedule(1.0, [&] { ++ran; });
    std::exception_ptr waiting;
    // Two timers are pending, but the message below counts only one: this one has an error
    // callback and is reported through it.
    mainThread->ScheduleOrFail(
        1.0, [&] { ++ran; }, [&](std::exception_ptr e) { waiting = e; });
    engine->Post([&] { ++ran; });
    engine.reset();
    EXPECT_TRUE(waiting);
    EXPECT_EQ(capture->Count(Runtime::LogLevel::Info,
                             "The engine stopped with 1 posted work item(s) and 1 main-thread timer(s) that "
                             "will not run."),
              1);

    std::exception_ptr late;
    // The scheduler obtained earlier is still used after its engine has gone. With an error
    // callback the failure is reported at once; the plain Schedule below has none, so a single
    // warning stands for it.
    mainThread->ScheduleOrFail(
        0.0, [&] { ++ran; }, [&](std::exception_ptr e) { late = e; });
    mainThread->Schedule([&] { ++ran; });
    EXPECT_TRUE(late);
    EXPECT_EQ(
        capture->Count(Runtime::LogLevel::Warning, "Main-thread work was not run: the engine has stopped."),
        1);
    EXPECT_EQ(ran, 0);
}

} // namespace
