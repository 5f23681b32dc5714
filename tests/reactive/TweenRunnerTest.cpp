// Many tweens run from one per-frame callback per run of consecutive subscriptions; nothing a
// subscriber sees may differ from one callback per tween: the frame stage, the order among all of
// the stage's callbacks, when a tween started during a frame first runs, and when a disposed
// observer is gone.
#include "ReactiveTestSupport.h"
#include "platform/engine/Frames.h"
#include "reactive/RxTween.h"
#include "support/CountingNew.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Platform::Runtime::Frames;
using Platform::Rx::Disposable;
using Tavrin::Base::Utils::RxTweener::Easings;
using Tavrin::Base::Utils::RxTweener::RxTween;

// Records the names of subscriptions in the order in which they run, so one comparison shows both
// who ran and in what order.
class TweenRunnerTest : public ReactiveTest::EngineFixture {
protected:
    // The default of ten seconds is far longer than the few 0.1 s steps these tests take, so a
    // tween does not end by itself.
    Disposable Tween(const std::string& name, float duration = 10.0f) {
        return RxTween::Make(0.0f, 1.0f, duration, Easings::Linear).Subscribe([this, name](float) {
            seen.push_back(name);
        });
    }
    Disposable Frame(const std::string& name) {
        return Frames::EveryUpdate().Subscribe([this, name](long long) { seen.push_back(name); });
    }
    std::vector<std::string> StepAndTake() {
        seen.clear();
        Step(0.1);
        return seen;
    }

    std::vector<std::string> seen;
};

using Names = std::vector<std::string>;

TEST_F(TweenRunnerTest, TweensKeepTheirPlaceAmongTheFramesOtherCallbacks) {
    Disposable a = Tween("a");
    Disposable x = Frame("x");
    Disposable b = Tween("b");
    Disposable c = Tween("c");
    Disposable y = Frame("y");
    Disposable d = Tween("d");
    // The tweens form three runs here, a, then b with c, then d, split by the plain callbacks x
    // and y. One callback for all four tweens could not keep x and y in their places.
    EXPECT_EQ(StepAndTake(), (Names{"a", "x", "b", "c", "y", "d"}));
    // Takes out the head of one run and the callback between two runs. That makes c and d
    // neighbours, and tweens added later must still come behind them in the order of subscription.
    b.Dispose();
    y.Dispose();
    Disposable e = Tween("e"); // after d, whose neighbour y is gone
    Disposable z = Frame("z");
    Disposable f = Tween("f");
    EXPECT_EQ(StepAndTake(), (Names{"a", "x", "c", "d", "e", "z", "f"}));
}

TEST_F(TweenRunnerTest, ATweenStartedDuringTheFrameFirstRunsInTheNext) {
    std::vector<float> late;
    Disposable inner;
    bool started = false;
    Disposable first = RxTween::Make(0.0f, 1.0f, 10.0f, Easings::Linear).Subscribe([&](float) {
        if (!std::exchange(started, true)) {
            inner = RxTween::Make(0.0f, 1.0f, 1.0f, Easings::Linear).Subscribe([&](float v) {
                late.push_back(v);
            });
        }
    });
    Step(0.25);
    EXPECT_TRUE(late.empty());
    Step(0.25);
    // One step of 0.25 s out of a duration of 1 s gives 0.25. Had the frame that started the tween
    // counted too, the value would be 0.5.
    EXPECT_EQ(late, (std::vector<float>{0.25f})) << "its elapsed time starts with the next frame";
}

TEST_F(TweenRunnerTest, ADisposedObserverIsGoneByTheEndOfDispose) {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    Disposable later = RxTween::Make(0.0f, 1.0f, 10.0f, Easings::Linear).Subscribe([held = alive](float) {});
    // From here on the lambda holds the only strong reference, so watch expires exactly when the
    // observer is destroyed.
    alive.reset();
    // Disposed by an earlier tween while the frame runs, and outside a frame.
    Disposable killer = RxTween::Make(0.0f, 1.0f, 10.0f, Easings::Linear).Subscribe([&](float) {
        // The check follows inside the same handler: the observer may not linger until the frame
        // is over.
        later.Dispose();
        EXPECT_TRUE(watch.expired()) << "during the frame";
    });
    Disposable earlier = Tween("earlier");
    Step(0.1);
    EXPECT_TRUE(watch.expired());

    auto second = std::make_shared<int>(0);
    std::weak_ptr<int> watchSecond = second;
    Disposable outside =
        RxTween::Make(0.0f, 1.0f, 10.0f, Easings::Linear).Subscribe([held = second](float) {});
    second.reset();
    outside.Dispose();
    EXPECT_TRUE(watchSecond.expired()) << "outside a frame";
}

TEST_F(TweenRunnerTest, AThrowingHandlerIsLoggedAndTheOtherTweensOfTheFrameRun) {
    Disposable before = Tween("before");
    Disposable thrower = RxTween::Make(0.0f, 1.0f, 10.0f, Easings::Linear).Subscribe([](float) {
        throw std::runtime_error("handler failed");
    });
    Disposable after = Tween("after");
    EXPECT_EQ(StepAndTake(), (Names{"before", "after"}));
    EXPECT_TRUE(log->Contains(Platform::Runtime::LogLevel::Error, "handler failed"));
    // A second frame shows that the failure does not stop the other tweens later on either.
    EXPECT_EQ(StepAndTake(), (Names{"before", "after"}));
}

TEST_F(TweenRunnerTest, AFrameOfRunningTweensAllocatesNothing) {
    // Sized once, before pointers to its elements are taken; growing it later could leave the
    // handlers with dangling pointers.
    std::vector<float> values(100);
    std::vector<Disposable> subscriptions;
    for (std::size_t i = 0; i < values.size(); ++i) {
        subscriptions.push_back(
            RxTween::Make(0.0f, 1.0f, 100.0f, Easings::QuadInOut).Subscribe([slot = &values[i]](float v) {
                *slot = v;
            }));
    }
    Step(0.1); // the first frame merges nothing, but let the runner settle
    const long before = TestSupport::allocations;
    Step(0.1, 10);
    EXPECT_EQ(TestSupport::allocations - before, 0);
    // Tweens that never ran would allocate nothing either, so this checks that the last one has
    // moved.
    EXPECT_GT(values.back(), 0.0f);
}

TEST(TweenRunnerEngineEnd, RunningTweensGoWithTheEngine) {
    Platform::Runtime::ScopedLogCapture quiet;
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    Disposable subscription;
    {
        Platform::Runtime::Engine engine;
        subscription = RxTween::Make(0.0f, 1.0f, 10.0f, Easings::Linear).Subscribe([held = alive](float) {});
        alive.reset();
        engine.Step(0.1);
        EXPECT_FALSE(watch.expired());
    }
    // The subscription object still exists, yet the observer is gone: the end of the engine
    // releases it without a Dispose.
    EXPECT_TRUE(watch.expired());
    subscription.Dispose(); // the engine is gone: nothing to reach
}

} // namespace
