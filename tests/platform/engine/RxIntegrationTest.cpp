/*
 * Covers the places where the engine and the Rx library meet: the main-thread scheduler, routines
 * turned into observables, and subscriptions tied to scene objects. Work is scheduled or
 * subscribed first and then driven by Step, which advances the frame count and the scaled clock
 * that timers follow. Results are mostly compared as frame numbers, so running too early, too late
 * or twice shows up. Scheduled work always waits for a step, whichever thread asked for it.
 */
#include "EngineTestSupport.h"
#include "platform/engine/Frames.h"
#include "platform/engine/Lifetime.h"
#include "platform/engine/MainThreadScheduler.h"
#include "platform/engine/ObservableRoutine.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"

#include <thread>

using namespace EngineTest;
namespace Rx = Platform::Rx;

namespace {

// Frame numbers at which scheduled work ran.
struct Fired {
    std::vector<long long> frames;
    // The action keeps a pointer to this object, so a Fired must neither move nor go away while
    // its timer is pending.
    Rx::IScheduler::Action At() {
        return [this] { frames.push_back(Time::FrameCount()); };
    }
};

} // namespace

TEST_F(EngineFixture, TheEngineInstallsItsSchedulerAsTheRxMainThread) {
    ASSERT_TRUE(Rx::Scheduler::HasMainThread());
    auto scheduler = Rx::Scheduler::MainThread();
    engine.Clock().SetTimeScale(2.0f);
    // 0.25 s of real time at double speed gives 0.5 s on the scaled clock.
    engine.Step(0.25);
    EXPECT_DOUBLE_EQ(scheduler->Now(), 0.5) << "Now() is the scaled clock";
}

TEST(MainThreadSchedulerLifetime, IsRemovedWithTheEngine) {
    std::shared_ptr<Rx::IScheduler> scheduler;
    {
        Engine engine;
        // The pointer is held beyond the engine's scope, so the scheduler object survives while
        // the engine it worked for does not.
        scheduler = Rx::Scheduler::MainThread();
    }
    EXPECT_FALSE(Rx::Scheduler::HasMainThread());
    bool ran = false;
    scheduler->Schedule([&] { ran = true; }).Dispose();
    EXPECT_FALSE(ran) << "a scheduler that outlives its engine does nothing";
}

TEST_F(EngineFixture, ScheduledWorkRunsOnTheFirstLaterFrameAtOrAfterItsDueTime) {
    auto scheduler = Rx::Scheduler::MainThread();
    struct Case {
        double delay;
        long long expectedFrame; // frames are 0.25 s apart
    };
    // A negative delay counts as zero. A timer due exactly at a frame's time fires in that frame:
    // 0.5 in frame 2, while 0.6 has to wait for 0.75 in frame 3. Multiples of 0.25 are exact in
    // binary, so the equal cases do not hang on rounding.
    const Case cases[] = {{0.0, 1}, {-1.0, 1}, {0.25, 1}, {0.5, 2}, {0.6, 3}, {1.0, 4}};
    // Sized once up front, since growing the vector would move the elements that the scheduled
    // actions point to.
    std::vector<Fired> fired(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        scheduler->Schedule(cases[i].delay, fired[i].At());
    }
    EXPECT_EQ(engine.PendingTimerCount(), std::size(cases)) << "nothing runs inside Schedule";
    for (int frame = 0; frame < 6; ++frame) {
        engine.Step(0.25);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].delay);
        EXPECT_EQ(fired[i].frames, (std::vector<long long>{cases[i].expectedFrame}));
    }
}

TEST_F(EngineFixture, TimersFireByDueTimeWhateverOrderTheyAreScheduledAndCancelledIn) {
    Fired late;
    Fired early;
    Fired cancelled;
    Fired afterCancel;
    engine.ScheduleOnMainThread(1.0, late.At());
    // Cancelled while the later timer is already queued, and followed by two more, so removal must
    // not disturb the order of the rest.
    engine.CancelTimer(engine.ScheduleOnMainThread(0.1, cancelled.At()));
    engine.ScheduleOnMainThread(0.25, early.At()); // earlier than everything scheduled before it
    engine.ScheduleOnMainThread(0.5, afterCancel.At());
    for (int frame = 0; frame < 5; ++frame) {
        engine.Step(0.25);
    }
    // At 0.25 s per frame the delays 0.25, 0.5 and 1.0 fall in frames 1, 2 and 4, although the
    // longest was scheduled first.
    EXPECT_EQ(early.frames, (std::vector<long long>{1}));
    EXPECT_EQ(afterCancel.frames, (std::vector<long long>{2}));
    EXPECT_EQ(late.frames, (std::vector<long long>{4}));
    EXPECT_TRUE(cancelled.frames.empty());
    EXPECT_EQ(engine.PendingTimerCount(), 0u);
}

TEST_F(EngineFixture, ZeroDelayScheduledDuringAFrameFiresOnTheNextFrame) {
    auto scheduler = Rx::Scheduler::MainThread();
    Fired fromUpdate;
    Fired fromTimer;
    engine.Step(0.1);
    engine.Post([&] { scheduler->Schedule(fromUpdate.At()); });
    // The new timer is due at once but is added while the timers of this frame are running. If it
    // fired in the same frame, work that keeps rescheduling itself with zero delay would never let
    // the frame end.
    scheduler->Schedule([&] { scheduler->Schedule(0.0, fromTimer.At()); });
    engine.Step(0.1); // frame 2: the post and the first timer run and schedule
    EXPECT_TRUE(fromUpdate.frames.empty());
    EXPECT_TRUE(fromTimer.frames.empty());
    engine.Step(0.1);
    EXPECT_EQ(fromUpdate.frames, (std::vector<long long>{3}));
    EXPECT_EQ(fromTimer.frames, (std::vector<long long>{3}));
}

TEST_F(EngineFixture, PausedClockHoldsTimersAndTimeScaleStretchesThem) {
    auto scheduler = Rx::Scheduler::MainThread();
    Fired fired;
    scheduler->Schedule(1.0, fired.At());
    engine.Clock().SetPaused(true);
    for (int i = 0; i < 8; ++i) {
        engine.Step(0.25); // frames 1-8: no game time passes
    }
    engine.Clock().SetPaused(false);
    engine.Clock().SetTimeScale(0.5f);
    for (int i = 0; i < 8; ++i) {
        engine.Step(0.25); // 0.125 s of game time per frame: due at frame 16
    }
    // Eight held frames, then 1.0 / 0.125 = 8 slowed ones.
    EXPECT_EQ(fired.frames, (std::vector<long long>{16}));
}

TEST_F(EngineFixture, DisposingScheduledWorkCancelsIt) {
    auto scheduler = Rx::Scheduler::MainThread();
    Fired fired;
    auto first = scheduler->Schedule(0.0, fired.At());
    Rx::Disposable second;
    // The lambda refers to the variable, not to its present value, so it disposes the handle
    // assigned on the next line. This timer is scheduled before the one it cancels and has the
    // same due time, so it must run first.
    scheduler->Schedule(0.0, [&] { second.Dispose(); });
    second = scheduler->Schedule(0.0, fired.At());
    first.Dispose();
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_TRUE(fired.frames.empty()) << "cancelled before or by an earlier timer of the same frame";
    EXPECT_EQ(engine.PendingTimerCount(), 0u);
}

TEST_F(EngineFixture, WorkScheduledFromAnotherThreadRunsOnTheMainThread) {
    auto scheduler = Rx::Scheduler::MainThread();
    std::thread::id ranOn;
    std::thread worker([&] { scheduler->Schedule([&] { ranOn = std::this_thread::get_id(); }); });
    // Joining before the Step makes sure the work is queued and that no other thread is left when
    // ranOn is written and read.
    worker.join();
    engine.Step(0.1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(EngineFixture, FromCoroutineCompletesWhenTheRoutineEndsAndStopsWhenDisposed) {
    int units = 0;
    bool completed = false;
    // A function that makes a new routine for the subscription. The inner lambda is a temporary,
    // which is acceptable for a coroutine only because it captures nothing.
    auto routine = [] {
        return []() -> Routine {
            co_await NextFrame{};
            co_await NextFrame{};
        }();
    };
    // Subscribing runs the routine to its first wait. The first Step reaches the second wait, and
    // the second ends the routine, which gives one unit and then completion. The returned handle
    // is dropped, and that does not cancel the subscription.
    FromCoroutine(routine).Subscribe([&](const Rx::Unit&) { ++units; }, [&] { completed = true; });
    engine.Step(0.1);
    EXPECT_FALSE(completed);
    engine.Step(0.1);
    EXPECT_EQ(units, 1);
    EXPECT_TRUE(completed);

    int resumed = 0;
    // Held in a variable because the coroutine goes on using its capture after the factory call
    // has returned.
    auto counting = [&resumed]() -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++resumed;
        }
    };
    auto subscription = FromCoroutine([&] { return counting(); }).Subscribe();
    engine.Step(0.1);
    subscription.Dispose();
    engine.Step(0.1);
    // One resume before Dispose and none in the Step after it; an endless routine could not stop
    // in any other way.
    EXPECT_EQ(resumed, 1);

    std::exception_ptr error;
    auto failing = []() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    // An exception leaving the routine goes to the error callback. Rethrowing the stored pointer
    // below checks that its type is preserved.
    FromCoroutine(failing).Subscribe([](const Rx::Unit&) {}, [&](std::exception_ptr e) { error = e; }, [] {});
    engine.Step(0.1);
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
}

TEST_F(EngineFixture, TypedFromCoroutineLetsTheRoutinePublish) {
    std::vector<int> seen;
    // The observer is passed by value and so lives in the coroutine, which still needs it after
    // the subscribing call returns.
    auto stream = FromCoroutine<int>([](Rx::Observer<int> observer) -> Routine {
        for (int i = 0; i < 3; ++i) {
            observer.OnNext(i);
            co_await NextFrame{};
        }
        observer.OnCompleted();
    });
    bool done = false;
    stream.Subscribe([&](int v) { seen.push_back(v); }, [&] { done = true; });
    // The first value arrives during Subscribe, before any Step. Two steps bring 1 and 2, and the
    // third leaves the loop and completes the stream.
    EXPECT_EQ(seen, (std::vector<int>{0}));
    for (int i = 0; i < 3; ++i) {
        engine.Step(0.1);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(done);
}

TEST_F(EngineFixture, SubscriptionsTiedToAnObjectEndWithIt) {
    struct Listener : Component {
        Rx::Subject<int> source;
        std::vector<int> seen;
        void OnCreate() override {
            // Ties the subscription to the component, so nobody has to keep or dispose the handle.
            AddTo(source.Subscribe([this](int v) { seen.push_back(v); }), *this);
        }
        void OnDestroy() override {
            source.OnNext(2); // still subscribed during OnDestroy
        }
    };
    auto object = engine.CreateObject("listener");
    auto listener = object->AddComponent<Listener>();
    // A copy kept outside the component, so the test can go on using the subject after the
    // component is destroyed.
    auto subject = listener->source;
    subject.OnNext(1);
    object->Destroy();
    engine.Step(0.1);
    EXPECT_FALSE(subject.HasObservers());

    // Tied to an object that is already gone: disposed at once.
    bool got = false;
    // AddTo is given an object that has already been destroyed, so it has nothing to wait for and
    // the value sent next is not delivered.
    auto late = AddTo(subject.Subscribe([&](int) { got = true; }), Ref<SceneObject>(object));
    subject.OnNext(3);
    EXPECT_FALSE(got);
}

TEST_F(EngineFixture, EveryUpdateStartsInTheSubscribingFrameWhenSubscribedBeforeTheFrameStep) {
    std::vector<long long> frames;
    Rx::Disposable subscription;
    // Posted work runs inside the Step but ahead of that frame's update, so the subscription made
    // in frame 1 already sees frame 1.
    engine.Post([&] {
        subscription =
            Frames::EveryUpdate().Subscribe([&](long long) { frames.push_back(Time::FrameCount()); });
    });
    engine.Step(0.1);
    engine.Step(0.1);
    subscription.Dispose();
    EXPECT_EQ(frames, (std::vector<long long>{1, 2}));
}
