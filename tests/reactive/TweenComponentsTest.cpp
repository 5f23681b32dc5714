/*
 * Plays the tween components on an engine stepped frame by frame and checks the values they apply.
 * The shared timing is learnt from RecordingTweener, which stores values in a list, and the
 * concrete tweeners are then checked on transforms, images, texts and canvas groups. A play
 * applies `from` when it starts, applies it again when the start delay has passed, and advances
 * from the following frame on. Expected counts and step numbers throughout depend on that extra
 * frame, even with a delay of 0. The later tests cover lost targets, loading from scene data and
 * plays subscribed from outside.
 */
#include "reactive/TweenComponents.h"

#include "ReactiveTestSupport.h"
#include "platform/engine/Frames.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiTypes.h"
#include "reactive/AlphaTweener.h"
#include "reactive/CanvasGroupTweener.h"
#include "reactive/PositionTweener.h"
#include "reactive/RotationTweener.h"
#include "reactive/ScaleTweener.h"
#include "reactive/UIColorTweener.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using Platform::Runtime::AnimationCurve;
using Platform::Runtime::CanvasGroup;
using Platform::Runtime::Color;
using Platform::Runtime::Image;
using Platform::Runtime::Keyframe;
using Platform::Runtime::LogLevel;
using Platform::Runtime::Ref;
using Platform::Runtime::SceneObject;
using Platform::Runtime::Vector3;
using namespace Tavrin::Base::Utils::RxTweener;

// A FloatTweener whose target is a list: what the base does, seen value by value.
class RecordingTweener : public FloatTweener {
public:
    // The list is shared so that it can outlive the component: a test may keep its own pointer and
    // go on reading after the object is destroyed.
    std::shared_ptr<std::vector<float>> seen = std::make_shared<std::vector<float>>();
    Platform::Rx::Observable<Platform::Rx::Unit> Play() override {
        // The stream captures this copy and not the component, so a value arriving late still has
        // a valid list to go to.
        auto s = seen;
        return Tween().Do([s](float v) { s->push_back(v); }).AsUnit();
    }
};

// Supplies objects and configured components to the tests below; the engine, the log and Step come
// from the base fixture.
class TweenComponentsTest : public ReactiveTest::EngineFixture {
protected:
    // Fields set before the component's creation hook runs (the object is activated afterwards).
    template <class T>
    Ref<T> Add(Ref<SceneObject> object, const std::function<void(T&)>& configure = {}) {
        // Adding to an active object would run the creation hook before `configure` had set any
        // field. The whole object is switched off for a moment, which does not end the plays of
        // tweeners already on it.
        object->SetActive(false);
        auto component = object->AddComponent<T>();
        if (configure) {
            configure(*component);
        }
        // Activation runs the creation hook, so a component with playOnAwake has applied `from`,
        // or logged its failure, by the time Add returns.
        object->SetActive(true);
        return component;
    }
    Ref<SceneObject> Object(const char* name = "Tweened") { return engine.CreateObject(name); }
};

TEST_F(TweenComponentsTest, DefaultsPlayOnCreationFromZeroToOneInOneSecond) {
    auto tweener = Add<RecordingTweener>(Object());
    auto& seen = *tweener->seen;
    EXPECT_EQ(seen, (std::vector<float>{0.0f})); // `from` at once
    Step(0.25);
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.0f})); // the start delay of 0 has passed
    Step(0.25, 3);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_FLOAT_EQ(seen[2], 0.25f);
    EXPECT_FLOAT_EQ(seen[3], 0.5f);
    EXPECT_FLOAT_EQ(seen[4], 0.75f);
    Step(0.25);
    ASSERT_EQ(seen.size(), 6u);
    // The final value is compared exactly: the end of the tween must hit `to` itself, without a
    // remainder from adding up frame times.
    EXPECT_EQ(seen[5], 1.0f);
    Step(0.25, 4);
    EXPECT_EQ(seen.size(), 6u); // completed
}

TEST_F(TweenComponentsTest, PingPongReturnsToExactlyFrom) {
    auto tweener = Add<RecordingTweener>(Object(), [](RecordingTweener& t) {
        t.from = 2.0f;
        t.to = 4.0f;
        t.pingPong = true;
    });
    // The play needs nine frames, one for the delay and four each way; the other three show that
    // nothing follows. The full list is 2, 2, 2.5, 3, 3.5, 4, 3.5, 3, 2.5, 2, so the turning point
    // appears once.
    Step(0.25, 12);
    const auto& seen = *tweener->seen;
    ASSERT_EQ(seen.size(), 10u); // 2 x from, 4 forward, 4 back
    EXPECT_EQ(seen[5], 4.0f);
    EXPECT_FLOAT_EQ(seen[6], 3.5f);
    EXPECT_FLOAT_EQ(seen[8], 2.5f);
    EXPECT_EQ(seen[9], 2.0f);
}

TEST_F(TweenComponentsTest, LoopJumpsBackToTheStartAndDoesNotRepeatTheDelay) {
    auto tweener = Add<RecordingTweener>(Object(), [](RecordingTweener& t) {
        t.loop = true;
        t.startDelay = 0.5f;
        t.duration = 0.5f;
    });
    // A new pass does not apply `from` again: after 1 the next value is already 0.5, a quarter
    // second into the next pass.
    Step(0.25, 8);
    // from, [delay due on frame 2] from, then passes of 0.5 s: 0.5, 1 | 0.5, 1 | 0.5, 1
    const std::vector<float> expected{0.0f, 0.0f, 0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f};
    EXPECT_EQ(*tweener->seen, expected);
}

TEST_F(TweenComponentsTest, LoopOfZeroDurationRunsOnePassPerFrame) {
    auto tweener = Add<RecordingTweener>(Object(), [](RecordingTweener& t) {
        t.loop = true;
        t.pingPong = true;
        t.duration = 0.0f;
    });
    Step(0.25, 5); // must not spin within a frame
    // from, from, then forward (1) and back (0) alternating, one pass per frame
    EXPECT_EQ(*tweener->seen, (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f}));
}

TEST_F(TweenComponentsTest, CurveIsSweptToItsLastKeyAndMayOvershoot) {
    auto tweener = Add<RecordingTweener>(Object(), [](RecordingTweener& t) {
        t.from = 10.0f;
        t.to = 20.0f;
        t.curve = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 2.0f); // last key at time 2, value 2
    });
    Step(0.5, 3);
    const auto& seen = *tweener->seen;
    ASSERT_EQ(seen.size(), 4u);
    // From 10 to 20 with curve value 1 gives 10 + 10 * 1 = 20 halfway. At the end the curve value
    // 2 gives 10 + 10 * 2 = 30.
    EXPECT_FLOAT_EQ(seen[2], 20.0f); // progress 0.5 -> curve time 1 -> value 1
    Step(0.5);
    EXPECT_FLOAT_EQ(seen.back(), 30.0f); // curve value 2 at the end: past `to`, not clamped
}

TEST_F(TweenComponentsTest, CurveWithoutKeysFailsTheCreationStep) {
    auto tweener = Add<RecordingTweener>(Object(), [](RecordingTweener& t) { t.curve = AnimationCurve(); });
    // The curve is checked before anything is applied, so not even the immediate `from` is
    // recorded, and no play is left running for the later frames.
    EXPECT_TRUE(tweener->seen->empty());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "no keys"));
    Step(0.25, 3);
    EXPECT_TRUE(tweener->seen->empty());
}

TEST_F(TweenComponentsTest, PlayNowStartsAnotherPlayBesideTheRunningOnesAndDestructionEndsAll) {
    auto object = Object();
    auto tweener = Add<RecordingTweener>(object, [](RecordingTweener& t) {
        t.playOnAwake = false;
        t.duration = 10.0f;
    });
    Step(0.25);
    EXPECT_TRUE(tweener->seen->empty());
    // Setting the flag only makes a request, which the component picks up in its next frame; that
    // is why a Step must follow before a play exists.
    tweener->playNow = true;
    Step(0.25);
    EXPECT_FALSE(tweener->playNow); // seen and cleared in that frame
    EXPECT_EQ(tweener->seen->size(), 1u);
    tweener->playNow = true;
    Step(0.25);
    EXPECT_EQ(tweener->seen->size(), 3u); // first play's delay element + second play's `from`
    // Two frames bring the second play past its delay, so that from here both plays add one value
    // per frame.
    Step(0.25, 2);
    const auto before = tweener->seen->size();
    Step(0.25);
    EXPECT_EQ(tweener->seen->size(), before + 2); // both plays apply every frame

    // Keep the list before destroying the object, since the component must not be used to reach it
    // afterwards.
    auto seen = tweener->seen;
    object->Destroy();
    Step(0.25); // destroyed at the end of this frame
    const auto atDestruction = seen->size();
    Step(0.25, 5);
    EXPECT_EQ(seen->size(), atDestruction);
}

TEST_F(TweenComponentsTest, TinyStartDelayRoundsToNoDelay) {
    auto tweener = Add<RecordingTweener>(Object(), [](RecordingTweener& t) { t.startDelay = 0.0004f; });
    // 0.0004 s is 0.4 ms and rounds to 0, so the second `from` comes on the very first frame, as
    // with the default delay.
    Step(0.1);
    EXPECT_EQ(*tweener->seen, (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(TweenComponentsTest, RotationTweenerSetsOnlyTheZAngle) {
    auto object = Object();
    object->GetTransform().SetLocalEulerAngles(Vector3(10.0f, 20.0f, 0.0f));
    Add<RotationTweener>(object, [](RotationTweener& t) {
        t.from = 0.0f;
        t.to = 90.0f;
    });
    // One frame goes to the delay and two of 0.5 s complete the default duration of one second, so
    // z ends at 90 while x and y keep their starting values.
    Step(0.5, 3);
    const auto angles = object->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(angles.x, 10.0f, 1e-3f);
    EXPECT_NEAR(angles.y, 20.0f, 1e-3f);
    EXPECT_NEAR(angles.z, 90.0f, 1e-3f);
}

TEST_F(TweenComponentsTest, PositionAndScaleTweenersMoveTheTransform) {
    auto object = Object();
    Add<PositionTweener>(object, [](PositionTweener& t) {
        t.from = Vector3(0, 0, 0);
        t.to = Vector3(4, -2, 8);
    });
    Add<ScaleTweener>(object);
    EXPECT_EQ(object->GetTransform().LocalScale(), Vector3(1, 1, 1));
    // The first frame only ends the delay, so two frames put both tweens at the halfway point: (4,
    // -2, 8) is halved, and the default scale from 1 to 1.5 stands at 1.25.
    Step(0.5, 2);
    EXPECT_EQ(object->GetTransform().LocalPosition(), Vector3(2, -1, 4));
    EXPECT_EQ(object->GetTransform().LocalScale(), Vector3(1.25f, 1.25f, 1.25f));
    Step(0.5);
    EXPECT_EQ(object->GetTransform().LocalPosition(), Vector3(4, -2, 8));
    EXPECT_EQ(object->GetTransform().LocalScale(), Vector3(1.5f, 1.5f, 1.5f));
}

TEST_F(TweenComponentsTest, AlphaTweenerKeepsColourAndUIColorTweenerSetsAllChannels) {
    auto faded = Object("Faded");
    auto image = faded->AddComponent<Image>();
    image->SetColor(Color(0.1f, 0.2f, 0.3f, 1.0f));
    Add<AlphaTweener>(faded, [](AlphaTweener& t) {
        t.from = 1.0f;
        t.to = 0.0f;
    });
    // Add has already applied the first alpha, and the tweener found its images then. An image
    // added now keeps its alpha of 1 through the whole fade.
    auto late = faded->AddComponent<Image>(); // after the first application: not noticed
    late->SetColor(Color(1, 1, 1, 1));

    auto tinted = Object("Tinted");
    auto text = tinted->AddComponent<Platform::Runtime::Text>();
    Add<UIColorTweener>(tinted);
    EXPECT_EQ(text->GetColor(), Color(0.8f, 0.2f, 0.2f, 1.0f));

    Step(0.5, 2);
    EXPECT_EQ(image->GetColor(), Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_EQ(late->GetColor(), Color(1, 1, 1, 1));
    Step(0.5);
    EXPECT_EQ(image->GetColor(), Color(0.1f, 0.2f, 0.3f, 0.0f));
    const Color from(0.8f, 0.2f, 0.2f, 1.0f);
    // The expectation repeats the interpolation at progress 1 instead of naming the end colour,
    // because float rounding can make from + (to - from) differ slightly from `to`.
    EXPECT_EQ(text->GetColor(), from + (Color(0.2f, 0.5f, 0.8f, 1.0f) - from) * 1.0f);
}

TEST_F(TweenComponentsTest, CanvasGroupTweenerWithoutGroupLogsAndEndsOnlyItsPlay) {
    auto bare = Object("Bare");
    Add<CanvasGroupTweener>(bare);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "CanvasGroup"));

    // The frame loop and other tweens go on.
    auto grouped = Object("Grouped");
    auto group = grouped->AddComponent<CanvasGroup>();
    Add<CanvasGroupTweener>(grouped, [](CanvasGroupTweener& t) {
        t.from = 1.0f;
        t.to = 0.0f;
    });
    EXPECT_EQ(group->Alpha(), 1.0f);
    Step(0.5, 3);
    EXPECT_EQ(group->Alpha(), 0.0f);
    // Still one error after three more frames: the play on the bare object ended at its first
    // value and did not try again.
    EXPECT_EQ(log->Count(LogLevel::Error, "CanvasGroup"), 1u);
}

TEST_F(TweenComponentsTest, CanvasGroupLostMidPlayEndsThatPlayOnly) {
    auto object = Object("Losing");
    auto group = object->AddComponent<CanvasGroup>();
    // Both tweeners loop, so neither would end by itself; whatever stops must have been stopped by
    // the missing group.
    Add<CanvasGroupTweener>(object, [](CanvasGroupTweener& t) { t.loop = true; });
    auto other = Add<RecordingTweener>(Object("Other"), [](RecordingTweener& t) { t.loop = true; });
    Step(0.25, 2);
    group->Destroy();
    Step(0.25, 2); // gone at the end of the first of these frames; the next value finds none
    EXPECT_EQ(log->Count(LogLevel::Error, "CanvasGroup"), 1u);
    const auto before = other->seen->size();
    Step(0.25, 3);
    EXPECT_EQ(other->seen->size(), before + 3);
    EXPECT_EQ(log->Count(LogLevel::Error, "CanvasGroup"), 1u); // that play has ended
}

TEST_F(TweenComponentsTest, CanvasGroupIsLookedUpAgainOnceDestroyed) {
    auto object = Object();
    auto first = object->AddComponent<CanvasGroup>();
    Add<CanvasGroupTweener>(object, [](CanvasGroupTweener& t) {
        t.from = 0.0f;
        t.to = 1.0f;
        t.loop = true;
    });
    Step(0.5, 2);
    first->Destroy(); // gone at the end of the next frame
    auto second = object->AddComponent<CanvasGroup>();
    Step(0.5);
    EXPECT_EQ(second->Alpha(), 1.0f); // untouched: the kept group still lived in that frame
    // This frame begins the next pass, with value 0.5. The old group is gone by now, so the
    // tweener looks for one again and finds the second, without logging an error.
    Step(0.5);
    EXPECT_EQ(second->Alpha(), 0.5f);
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 0u);
}

TEST_F(TweenComponentsTest, ScenesPlaceTweenersWithTheirFields) {
    // The component types must be registered before the scene is loaded, because the scene names
    // them as text.
    Platform::Runtime::RegisterUiTypes(Platform::Runtime::ComponentRegistry::Global());
    RegisterTweenComponents(Platform::Runtime::ComponentRegistry::Global());
    // Curve keys are accepted as arrays of numbers or as objects with named fields. The key [0] in
    // Broken is too short, which is logged as an error about the curve.
    engine.Scenes().AddSceneSource("tweens", R"({"objects": [
        {"name": "Mover", "components": [{"type": "PositionTweener", "fields": {
            "from": [0, 0, 0], "to": [8, 0, 0], "duration": 2,
            "curve": [[0, 0, 0, 1], [1, 1, 1, 0]], "pingPong": false, "startDelay": 0}}]},
        {"name": "Fader", "components": [
            {"type": "Image"},
            {"type": "AlphaTweener", "fields": {"from": 1, "to": 0, "curve": {"keys": [
                {"time": 0, "value": 0, "outTangent": 1}, {"time": 1, "value": 1, "inTangent": 1}]}}}]},
        {"name": "Broken", "components": [{"type": "ScaleTweener", "fields": {"curve": [[0]]}}]}]})");
    engine.Scenes().SetBuildList({"tweens"});
    engine.Scenes().LoadScene("tweens");
    Step(0.5); // loaded and created in this frame
    auto mover = engine.FindObject("Mover");
    auto fader = engine.FindObject("Fader");
    ASSERT_TRUE(mover && fader);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "curve"));
    EXPECT_TRUE(engine.FindObject("Broken")); // the rest of the scene still loads
    // Mover needs exactly these five frames: one for the delay and four of 0.5 s for its duration
    // of 2. Fader, with the default of one second, has finished earlier.
    Step(0.5, 5);
    EXPECT_EQ(mover->GetTransform().LocalPosition(), Vector3(8, 0, 0));
    EXPECT_EQ(fader->GetComponent<Image>()->GetColor().a, 0.0f);
}

TEST_F(TweenComponentsTest, PlayStreamEndsWithTheTweenAndSkipsADestroyedTarget) {
    auto object = Object();
    auto tweener = Add<PositionTweener>(object, [](PositionTweener& t) {
        t.playOnAwake = false;
        t.from = Vector3(0, 0, 0);
        t.to = Vector3(1, 1, 1);
    });
    // With playOnAwake off, subscribing to Play is what starts the tween. The stream gives one
    // element per applied value: `from`, the end of the delay, halfway and the end, four in all.
    auto r = ReactiveTest::Record(tweener->Play());
    EXPECT_EQ(r->values.size(), 1u);
    Step(0.5, 3);
    EXPECT_EQ(r->values.size(), 4u);
    EXPECT_EQ(r->completions, 1);

    // A play subscribed by other code outlives the component without touching it.
    auto external = ReactiveTest::Record(tweener->Play());
    object->Destroy();
    Step(0.5, 3);
    // The values that come after the destruction skip the missing target without raising an error.
    // Destroying the component does not dispose this subscription, so its owner does it below.
    EXPECT_EQ(external->errors, 0);
    external->subscription.Dispose();
}

} // namespace
