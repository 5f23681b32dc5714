/*
 * Pins down the order of work within an engine frame and what happens when that work fails or
 * changes what is to be run. Small components and callbacks record their calls in the shared trace
 * or in counters, and the tests call Step by hand so that frames pass one at a time. Posted work
 * runs first, then services, scene loading, component hooks, frame callbacks and timers, and
 * destruction comes last. Posts, timers and components added during a frame wait for the next one.
 */
#include "EngineTestSupport.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Frames.h"

using namespace EngineTest;

namespace {

// Records its hooks in the trace and destroys its own object in the first update, so that a single
// frame shows a component's whole life.
class OrderProbe : public Component {
public:
    void OnCreate() override { Trace().push_back("create"); }
    Routine Start() override {
        Trace().push_back("start");
        // The object is gone before the routine could be resumed, so the line after this wait is
        // not reached in the test.
        co_await NextFrame{};
        Trace().push_back("routine");
    }
    void Update() override {
        Trace().push_back("update");
        if (!destroyed) {
            destroyed = true;
            // Destruction is put off to the end of the frame: "frame" and "timer" are still traced
            // before "destroy".
            Object().Destroy();
        }
    }
    void OnDestroy() override { Trace().push_back("destroy"); }

    static void Register(ComponentRegistry& registry) { registry.Register<OrderProbe>("OrderProbe"); }

private:
    bool destroyed = false;
};

class Counter : public Component {
public:
    Routine Start() override {
        ++starts;
        // Without a co_await this is an ordinary function: the count rises at the call, and the
        // empty routine leaves nothing to resume.
        return {};
    }
    void Update() override { ++updates; }
    int starts = 0;
    int updates = 0;
};

// Makes a new component from inside Update: it must wait for the next frame.
class Spawner : public Component {
public:
    void Update() override {
        // The stored reference also serves as the flag that limits this to one new component.
        if (!spawned) {
            spawned = AddComponent<Counter>();
        }
    }
    Ref<Counter> spawned;
};

} // namespace

TEST_F(EngineFixture, StepRunsTheStagesInTheDocumentedOrder) {
    // The scene text names its component by type, so the type has to be registered before the load
    // creates it.
    OrderProbe::Register(ComponentRegistry::Global());
    engine.Scenes().AddSceneSource(
        "order", R"({"objects": [{"name": "Probe", "components": [{"type": "OrderProbe"}]}]})");

    engine.AddFrameService([] { Trace().push_back("service"); });
    engine.AddFrameCallback([] { Trace().push_back("frame"); });
    engine.Post([] { Trace().push_back("post"); });
    // A delay of 0 makes the timer due in the coming frame, but it still waits for the timer
    // stage, after the frame callbacks.
    engine.ScheduleOnMainThread(0.0, [] { Trace().push_back("timer"); });
    auto load = engine.Scenes().LoadScene("order", LoadSceneMode::Additive);
    load->OnCompleted([](AsyncOperation&) { Trace().push_back("loaded"); });
    EXPECT_FALSE(load->IsDone()) << "a load completes on a later frame";

    engine.Step(0.1);
    // The stages set this order, not the order of the calls above: the service was added before
    // the post, yet the post runs first.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"post", "service", "create", "loaded", "start", "update",
                                                 "frame", "timer", "destroy"}));
    EXPECT_TRUE(load->IsDone());

    // The start routine waited for a frame, but its object was destroyed at the end of frame 1:
    // the routine died with it.
    Trace().clear();
    engine.Step(0.1);
    // The post and the timer were used up in the first frame, while the service and the frame
    // callback stay registered.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"service", "frame"}));
}

TEST_F(EngineFixture, WorkPostedOrScheduledDuringAFrameWaitsForTheNextOne) {
    engine.Post([this] {
        Trace().push_back("first");
        engine.Post([] { Trace().push_back("posted from posted work"); });
        engine.ScheduleOnMainThread(0.0, [] { Trace().push_back("zero-delay timer"); });
    });
    engine.Step(0.1);
    // The queue of posted work is not run until it is empty, so work that keeps posting itself
    // can't hold up a frame. The timer is held back as well, although this frame's timer stage was
    // still to come when it was scheduled.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"first"}));
    engine.Step(0.1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"first", "posted from posted work", "zero-delay timer"}));
}

TEST_F(EngineFixture, ComponentAddedDuringUpdateStartsAndUpdatesFromTheNextFrame) {
    auto object = engine.CreateObject("spawner");
    auto spawner = object->AddComponent<Spawner>();
    engine.Step(0.1); // the spawner starts, updates and adds the counter
    ASSERT_TRUE(spawner->spawned);
    // The counter exists at once, but neither its start nor its update runs in the frame that
    // created it.
    EXPECT_EQ(spawner->spawned->starts, 0);
    EXPECT_EQ(spawner->spawned->updates, 0);
    engine.Step(0.1);
    EXPECT_EQ(spawner->spawned->starts, 1);
    EXPECT_EQ(spawner->spawned->updates, 1);
}

TEST_F(EngineFixture, ClockScalesPausesAndCountsFrames) {
    struct Case {
        float scale;
        bool paused;
        double delta;
        float expectedDelta;
    };
    // The scaled delta is the delta times the scale, such as 0.25 * 2 = 0.5. Pausing or a scale of
    // 0 stops scaled time only. A negative delta adds nothing to either time, but the frame still
    // counts.
    const Case cases[] = {{1.0f, false, 0.25, 0.25f},
                          {2.0f, false, 0.25, 0.5f},
                          {0.0f, false, 0.25, 0.0f},
                          {1.0f, true, 0.25, 0.0f},
                          {1.0f, false, -1.0, 0.0f}};
    // The clock is not reset between cases, so the totals build up: 0.75 scaled and 1.0 unscaled
    // after five frames.
    double scaled = 0.0;
    double unscaled = 0.0;
    long long frames = 0;
    for (const auto& c : cases) {
        engine.Clock().SetTimeScale(c.scale);
        engine.Clock().SetPaused(c.paused);
        engine.Step(c.delta);
        ++frames;
        scaled += c.expectedDelta;
        unscaled += c.delta > 0 ? c.delta : 0.0;
        EXPECT_FLOAT_EQ(Time::DeltaTime(), c.expectedDelta);
        EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), static_cast<float>(c.delta > 0 ? c.delta : 0.0));
        EXPECT_DOUBLE_EQ(Time::ScaledTime(), scaled);
        EXPECT_DOUBLE_EQ(Time::UnscaledTime(), unscaled);
        EXPECT_EQ(Time::FrameCount(), frames);
    }
    // The last case left the scale at 1, and the negative value must not replace it.
    engine.Clock().SetTimeScale(-3.0f);
    EXPECT_FLOAT_EQ(engine.Clock().TimeScale(), 1.0f) << "a negative time scale is ignored";
}

TEST_F(EngineFixture, PerFrameStreamEmitsOncePerFrameWhileSubscribed) {
    std::vector<long long> seen;
    auto subscription = Frames::EveryUpdate().Subscribe([&](long long n) { seen.push_back(n); });
    engine.Step(0.1);
    engine.Step(0.1);
    engine.Step(0.1);
    // The stream counts from 0, unlike Time::FrameCount, which is 1 after the first step. Once
    // disposed, it adds nothing for the fourth step.
    subscription.Dispose();
    engine.Step(0.1);
    EXPECT_EQ(seen, (std::vector<long long>{0, 1, 2}));
}

TEST_F(EngineFixture, ExceptionsEscapingHooksAreLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void Update() override { throw std::runtime_error("[ERROR] update failed"); }
    };
    // The throwing component is created before the counter, and the posted failure comes before
    // both, so two updates of the counter show that neither failure cut the frame short.
    engine.CreateObject("a")->AddComponent<Thrower>();
    auto counter = engine.CreateObject("b")->AddComponent<Counter>();
    engine.Post([] { throw std::runtime_error("posted failed"); });
    engine.ScheduleOnMainThread(0.0, [] { throw std::runtime_error("timer failed"); });
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_EQ(counter->updates, 2);
    // Two errors from two steps: a component whose update throws is kept and updated again in the
    // next frame.
    EXPECT_EQ(log->Count(LogLevel::Error, "[ERROR] update failed"), 2);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "posted failed"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "timer failed"));
}

namespace {
// Throws from the hook named in Failing(), a std::exception or (with "!" in front) anything else.
std::string& Failing() {
    static std::string hook;
    return hook;
}
struct FailingHooks : Component {
    // With "Update" set, the hook of that name throws a std::runtime_error. With "!Update" it
    // throws an int, which carries no message, so the log can only speak of an unknown exception.
    static void Fail(const std::string& hook) {
        if (Failing() == hook) {
            throw std::runtime_error(hook + " failed");
        }
        if (Failing() == "!" + hook) {
            throw 42;
        }
    }
    void OnCreate() override { Fail("OnCreate"); }
    Routine Start() override {
        Fail("Start");
        return Failing() == "routine" ? FailLater() : Routine{};
    }
    void Update() override { Fail("Update"); }
    void OnDestroy() override { Fail("OnDestroy"); }
    void OnApplicationFocus(bool) override { Fail("OnApplicationFocus"); }
    static Routine FailLater() {
        // The failure comes after the wait, so it escapes when the routine is resumed and not from
        // the call to Start. That is why the log names "routine" as the place.
        co_await NextFrame{};
        Fail("routine");
    }
};
} // namespace

TEST_F(EngineFixture, AnExceptionFromAHookIsLoggedWithTheHookTheComponentAndTheObject) {
    ComponentRegistry::Global().Register<FailingHooks>("FailingHooks");
    struct Case {
        const char* hook;
        const char* line;
    };
    const Case cases[] = {
        {"OnCreate", "OnCreate failed (in OnCreate of FailingHooks on 'Menu')"},
        {"Start", "Start failed (in Start of FailingHooks on 'Menu')"},
        {"Update", "Update failed (in Update of FailingHooks on 'Menu')"},
        {"routine", "routine failed (in routine of FailingHooks on 'Menu')"},
        {"OnApplicationFocus", "OnApplicationFocus failed (in OnApplicationFocus of FailingHooks on 'Menu')"},
        {"OnDestroy", "OnDestroy failed (in OnDestroy of FailingHooks on 'Menu')"},
        {"!Update", "Unknown exception in Update of FailingHooks on 'Menu'"},
        {"destroy callback", "destroy callback failed (in destroy callback on 'Menu')"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook);
        log->Clear();
        Failing() = c.hook;
        auto menu = engine.CreateObject("Menu");
        menu->AddComponent<FailingHooks>();
        // This callback belongs to the object and not to a component, so its log line names no
        // component type.
        menu->AddDestroyCallback([] { FailingHooks::Fail("destroy callback"); });
        // Two steps are needed: the first runs Start and Update, and the second resumes the
        // routine that waits for the next frame.
        engine.Step(0.1);
        engine.Step(0.1);
        engine.NotifyApplicationFocus(false);
        menu->Destroy();
        engine.NotifyApplicationFocus(true);
        // Destroy takes effect at the end of this step, which brings out the failures of OnDestroy
        // and of the destroy callback.
        engine.Step(0.1);
        const auto errors = log->Messages(LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        // A hook may fail more than once, as Update does in both steps, so the number of errors is
        // left open and each one has to match.
        for (const auto& error : errors) {
            EXPECT_EQ(error, c.line);
        }
    }
    // The name is static and outlives the test, so it is cleared to keep later uses of these hooks
    // from throwing.
    Failing().clear();
}

TEST_F(EngineFixture, RemovedFrameServicesAndCallbacksStopRunningFromTheirRemoval) {
    std::vector<std::string> ran;
    const auto first = engine.AddFrameService([&] { ran.push_back("service 1"); });
    const auto second = engine.AddFrameService([&] { ran.push_back("service 2"); });
    // Declared ahead of the remover, which captures it by reference: the id is known only once the
    // second callback has been added, and it is read when the frame runs.
    FrameServiceId later;
    const auto remover = engine.AddFrameCallback([&] {
        ran.push_back("callback 1");
        // The second callback is still due in this frame when it is removed, so the removal has to
        // count at once and not from the next frame.
        engine.RemoveFrameCallback(later);
    });
    later = engine.AddFrameCallback([&] { ran.push_back("callback 2"); });
    engine.RemoveFrameService(first);
    engine.Step(0.1);
    EXPECT_EQ(ran, (std::vector<std::string>{"service 2", "callback 1"}))
        << "removed earlier in the same frame";
    engine.RemoveFrameService(second);
    engine.RemoveFrameCallback(remover);
    // Removing an id a second time, or a default one that was not handed out here, is expected to
    // change nothing.
    engine.RemoveFrameCallback(remover);
    engine.RemoveFrameService(FrameServiceId{});
    ran.clear();
    engine.Step(0.1);
    EXPECT_TRUE(ran.empty());
}

TEST_F(EngineFixture, StepFromInsideAFrameIsRefused) {
    int frames = 0;
    engine.AddFrameCallback([&] {
        ++frames;
        // If this nested step ran, it would call the callback again without end. It is refused
        // with an error, so both the callback and the frame count stay at 1.
        engine.Step(0.1);
    });
    engine.Step(0.1);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(Time::FrameCount(), 1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Engine::Step was called from inside a frame"));
}
