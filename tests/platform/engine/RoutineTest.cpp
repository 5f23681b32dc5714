/*
 * Runs coroutines by stepping the engine and checks on which frame each one continues. A component
 * returns its routine from Start, or a test starts one by hand and keeps the id to query or stop
 * it. Order is recorded in the shared Trace list, often with the frame number, so waiting, nesting
 * and failure can be compared as one sequence. Lambdas used as coroutines are kept in variables or
 * in the component, because the coroutine reaches its captures through the lambda object.
 */
#include "EngineTestSupport.h"

#include <map>

using namespace EngineTest;

namespace {

// The name is taken by value, so the coroutine owns it across every wait. With 0 frames the body
// runs through without waiting.
Routine Inner(std::string name, int frames) {
    Trace().push_back(name + ".begin");
    for (int i = 0; i < frames; ++i) {
        co_await NextFrame{};
    }
    Trace().push_back(name + ".end");
}

// Waits once before throwing, so the exception arises when a frame resumes the routine, not while
// it is being called.
Routine Failing() {
    co_await NextFrame{};
    throw std::runtime_error("routine failed");
}

// Start is called in the first Step, which leaves time to set body after AddComponent. An unset
// body gives an empty Routine. Keeping the function here also keeps its captures alive for the
// running coroutine.
class Runner : public Component {
public:
    std::function<Routine()> body;
    Routine Start() override { return body ? body() : Routine{}; }
};

} // namespace

TEST_F(EngineFixture, RoutineWaitsFramesAndRunsNestedRoutines) {
    auto runner = engine.CreateObject("r")->AddComponent<Runner>();
    runner->body = [&]() -> Routine {
        Trace().push_back(AtFrame("f"));
        co_await NextFrame{};
        Trace().push_back(AtFrame("f"));
        co_await Inner("inner", 2);
        Trace().push_back(AtFrame("after f"));
        co_await Inner("instant", 0);
        Trace().push_back(AtFrame("done f"));
    };
    for (int i = 0; i < 5; ++i) {
        engine.Step(0.1);
    }
    // The inner routine begins in the frame that awaits it, f2, and its two waits end in f4. The
    // instant one takes no frame at all, so the outer routine finishes in f4 as well.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"f1", "f2", "inner.begin", "inner.end", "after f4",
                                                 "instant.begin", "instant.end", "done f4"}));
}

TEST_F(EngineFixture, RoutineAwaitsAnAsyncOperationAndTimeOnTheScaledClock) {
    auto op = std::make_shared<AsyncOperation>();
    auto runner = engine.CreateObject("r")->AddComponent<Runner>();
    runner->body = [&]() -> Routine {
        co_await op;
        Trace().push_back(AtFrame("op f"));
        co_await WaitForSeconds{1.0};
        Trace().push_back(AtFrame("time f"));
        co_await WaitForSeconds{0.0};
        Trace().push_back(AtFrame("zero f"));
    };
    engine.Step(0.25); // 1: starts, waits for op
    engine.Step(0.25); // 2
    // Completing the operation between steps resumes nothing by itself; the routine continues in
    // the next Step, hence "op f3".
    op->Complete();
    engine.Step(0.25); // 3: op done -> resumes, waits until t >= 1.75
    engine.Clock().SetPaused(true);
    for (int i = 0; i < 3; ++i) {
        engine.Step(0.25); // 4-6: paused, no scaled time passes
    }
    engine.Clock().SetPaused(false);
    engine.Step(0.5);  // 7: t = 1.25
    engine.Step(0.25); // 8: t = 1.5
    engine.Step(0.25); // 9: t = 1.75 -> resumes; zero wait -> next frame
    engine.Step(0.25); // 10
    // Frame numbers go on counting while the clock is paused, so one second of scaled time
    // stretches from frame 3 to frame 9.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"op f3", "time f9", "zero f10"}));
}

TEST_F(EngineFixture, RoutinesDieWithTheirObjectAndCanBeStopped) {
    auto object = engine.CreateObject("r");
    auto runner = object->AddComponent<Runner>();
    bool ranPastWait = false;
    runner->body = [&]() -> Routine {
        co_await NextFrame{};
        co_await NextFrame{};
        ranPastWait = true;
    };
    int stoppedSteps = 0;
    auto other = engine.CreateObject("o")->AddComponent<Runner>();
    engine.Step(0.1);
    // The lambda outlives its coroutine: the coroutine refers to its captures.
    auto loop = [&]() -> Routine {
        for (;;) {
            ++stoppedSteps;
            co_await NextFrame{};
        }
    };
    RoutineId id = other->StartRoutine(loop());
    EXPECT_TRUE(engine.IsRoutineRunning(id));
    // The routine is in its first wait here. Left alone it would pass the second one in frame 3,
    // so the steps below would set ranPastWait.
    object->Destroy();
    engine.Step(0.1);
    other->StopRoutine(id);
    EXPECT_FALSE(engine.IsRoutineRunning(id));
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_FALSE(ranPastWait);
    // One pass when started, since StartRoutine runs up to the first wait at once, and one in the
    // following Step; none after StopRoutine.
    EXPECT_EQ(stoppedSteps, 2);
}

TEST_F(EngineFixture, AnExceptionInANestedRoutineReachesTheCallerOrTheLog) {
    auto runner = engine.CreateObject("r")->AddComponent<Runner>();
    runner->body = [&]() -> Routine {
        // The first failure crosses the co_await into this try block and the routine goes on. The
        // second has no handler, so it ends the routine and is logged once.
        try {
            co_await Failing();
        } catch (const std::exception& e) {
            Trace().push_back(std::string("caught ") + e.what());
        }
        co_await Failing();
        Trace().push_back("not reached");
    };
    for (int i = 0; i < 4; ++i) {
        engine.Step(0.1);
    }
    EXPECT_EQ(Trace(), (std::vector<std::string>{"caught routine failed"}));
    EXPECT_EQ(log->Count(LogLevel::Error, "routine failed"), 1);
}

TEST_F(EngineFixture, WaitUntilIsCheckedOncePerFrame) {
    int checks = 0;
    bool flag = false;
    auto waiter = [&]() -> Routine {
        co_await WaitUntil{[&] {
            // Counts the calls: false in the first two steps, true in the third, and no call in
            // the fourth because the routine has ended.
            ++checks;
            return flag;
        }};
        Trace().push_back("released");
    };
    engine.StartRoutine(waiter());
    engine.Step(0.1);
    engine.Step(0.1);
    flag = true;
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"released"}));
}

TEST_F(EngineFixture, StopAllRoutinesEndsEveryRoutineOfThatComponentOnly) {
    auto a = engine.CreateObject("a")->AddComponent<Runner>();
    auto b = engine.CreateObject("b")->AddComponent<Runner>();
    std::map<std::string, int> steps;
    // Kept alive for the coroutines, which refer to its captures.
    auto loop = [&](std::string name) -> Routine {
        for (;;) {
            ++steps[name];
            co_await NextFrame{};
        }
    };
    const RoutineId a1 = a->StartRoutine(loop("a1"));
    const RoutineId a2 = a->StartRoutine(loop("a2"));
    const RoutineId b1 = b->StartRoutine(loop("b1"));
    engine.Step(0.1);
    a->StopAllRoutines();
    EXPECT_FALSE(engine.IsRoutineRunning(a1));
    EXPECT_FALSE(engine.IsRoutineRunning(a2));
    EXPECT_TRUE(engine.IsRoutineRunning(b1));
    engine.Step(0.1);
    // Each routine counts once when started. The first Step brings all three to 2, and after the
    // stop only b1 goes on to 3.
    EXPECT_EQ(steps, (std::map<std::string, int>{{"a1", 2}, {"a2", 2}, {"b1", 3}}));
    // The component keeps working and may start routines again.
    const RoutineId again = a->StartRoutine(loop("a3"));
    engine.Step(0.1);
    EXPECT_TRUE(engine.IsRoutineRunning(again));
    EXPECT_EQ(steps["a3"], 2);
}
