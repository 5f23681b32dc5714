/*
 * Runs the Animator component inside a real engine, from scene JSON through to the events a
 * subscriber receives. The fixture writes a controller into a temporary assets root, loads a scene
 * that refers to it by name or holds it inline, and then steps the engine to let time pass. The
 * tests cover the frame on which an exit is reported, time scaling, completion of the exit stream
 * on destruction, and how bad assets are logged while the scene still loads. The last test reads
 * animation curves from component fields.
 */
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/animation/AnimationCurve.h"
#include "platform/engine/animation/Animator.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdlib.h>

using namespace Platform::Runtime;

namespace {

// Closing is not marked as looping and its transition to Exit names no trigger, so the exit comes
// once its 0.5 s have played.
const char* PopupControllerJson = R"({"type": "AnimatorController", "fields": {
    "defaultState": "Open",
    "states": [{"name": "Open", "length": 1, "loop": true}, {"name": "Closing", "length": 0.5}],
    "transitions": [{"from": "Open", "to": "Closing", "trigger": "close"},
                    {"from": "Closing", "to": "Exit"}]}})";

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        // The registries are global and a fixture is built for each test, so this registration
        // runs repeatedly and has to accept that. It comes first because scene loading looks up
        // component types by name.
        RegisterAnimationTypes(ComponentRegistry::Global(), AssetRegistry::Global());
        root = temp.Path();
        std::filesystem::create_directories(root / "Resources");
        std::filesystem::create_directories(root / "scenes");
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the engine reads it.
        std::ofstream(root / "Resources" / "PopupController.json") << PopupControllerJson;
        engine.SetAssetsRoot(root);
    }

    // Scene loads complete on the next frame, so the step of zero seconds finishes the load
    // without advancing the animations. Tests can then count their time from 0.
    void LoadScene(const std::string& json) {
        engine.Scenes().SetBuildList({"anim"});
        engine.Scenes().AddSceneSource("anim", json);
        engine.Scenes().LoadScene("anim");
        engine.Step(0.0);
    }

    // Members are destroyed in reverse order, so the engine goes away before the directory its
    // assets come from. Keep the directory declared first.
    TestSupport::TempDir temp{"zimble-anim"};
    std::filesystem::path root;
    Engine engine;
};

} // namespace

TEST_F(AnimatorTest, TriggerRunsTheClosingStateAndReportsItsExitOnALaterFrame) {
    LoadScene(R"({"objects": [{"name": "Popup", "components": [
        {"type": "Animator", "fields": {"controller": "PopupController"}}]}]})");
    auto popup = engine.FindObject("Popup");
    ASSERT_TRUE(popup);
    auto animator = popup->GetComponent<Animator>();
    ASSERT_TRUE(animator && animator->Controller());
    engine.Step(0.1);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().Name, "Open");

    std::vector<long long> exitFrames;
    // Records the frame number of each exit, so the test can check both how often and when exits
    // arrive.
    animator->OnStateMachineExitAsObservable().Subscribe([&](const StateMachineExitInfo& info) {
        EXPECT_EQ(info.FromState, "Closing");
        exitFrames.push_back(engine.Clock().FrameCount());
    });
    // Close the way the popup does: deactivate at the first exit from now on.
    animator->OnStateMachineExitAsObservable().First().Subscribe(
        [&](const StateMachineExitInfo&) { popup->SetActive(false); });

    // The name is hashed once and the number reused; the string overload used further down has the
    // same effect.
    static const int CloseTrigger = Animator::StringToHash("close");
    animator->SetTrigger(CloseTrigger);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().Name, "Open"); // nothing happens inside SetTrigger
    // The trigger is taken during this step and Closing begins at 0, so its 0.5 s are counted from
    // the next frame on.
    engine.Step(0.2);
    const long long triggerFrame = engine.Clock().FrameCount();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Closing"));
    // No transition out of Closing listens to "close", so this second trigger stays pending and
    // would close the popup again if it survived reactivation.
    animator->SetTrigger("close"); // a second press while closing
    engine.Step(0.2);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().NormalizedTime, 0.4f);
    EXPECT_TRUE(exitFrames.empty());
    EXPECT_TRUE(popup->ActiveSelf());
    // Closing has played 0.2 s after one frame, 0.4 s after two and 0.6 s after three. The third
    // passes the 0.5 s length, which is why the exit is expected at triggerFrame + 3.
    engine.Step(0.2);
    engine.Step(0.2);
    ASSERT_EQ(exitFrames.size(), 1u);
    EXPECT_EQ(exitFrames[0], triggerFrame + 3);
    EXPECT_FALSE(popup->ActiveSelf());

    // Opened again, it starts over: the leftover trigger from the second press is gone.
    engine.Step(0.2);
    // Reactivation restarts the machine in its default state. The ten steps add up to 2 s, long
    // enough for a leftover trigger to run Closing to its end and show up as a second exit.
    popup->SetActive(true);
    for (int i = 0; i < 10; ++i) {
        engine.Step(0.2);
    }
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo().Name, "Open");
    EXPECT_EQ(exitFrames.size(), 1u);
    EXPECT_TRUE(popup->ActiveSelf());
}

TEST_F(AnimatorTest, ControllerInlineFromSceneAndTimeScaled) {
    // The controller is given as an object in the field instead of a resource name. It names no
    // default state, so its only state becomes the entry.
    LoadScene(R"({"objects": [{"name": "Spinner", "components": [{"type": "Animator", "fields": {"speed": 2,
        "controller": {"type": "AnimatorController", "fields": {
            "states": [{"name": "Spin", "length": 2, "loop": true}]}}}}]}]})");
    auto animator = engine.FindObject("Spinner")->GetComponent<Animator>();
    ASSERT_TRUE(animator && animator->Controller());
    engine.Clock().SetTimeScale(0.5f);
    engine.Step(1.0); // 1 s x 0.5 time scale x speed 2 = 1 s of a 2 s state
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().NormalizedTime, 0.5f);
    // Speed changes how fast the state is played, but the reported length stays that of the state
    // itself.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().Length, 2.0f);
}

TEST_F(AnimatorTest, BadControllersAreReportedAndTheSceneStillLoads) {
    // The misspelled key and the unknown target are deliberate. They are different kinds of
    // problem: the key is an error found while reading the fields, the target a warning about a
    // controller that was read.
    std::ofstream(root / "Resources" / "Broken.json") << R"({"type": "AnimatorController", "fields": {
        "states": [{"name": "A", "lenght": 1}], "transitions": [{"from": "A", "to": "Nowhere", "trigger": "go"}]}})";
    // The capture has to exist before the scene loads, since the messages are written during the
    // load.
    ScopedLogCapture log;
    // The three objects fail in different ways: a controller file with faults, a name without a
    // file, and a number where a name or an object belongs.
    LoadScene(R"({"objects": [
        {"name": "One", "components": [{"type": "Animator", "fields": {"controller": "Broken"}}]},
        {"name": "Two", "components": [{"type": "Animator", "fields": {"controller": "Missing"}}]},
        {"name": "Three", "components": [{"type": "Animator", "fields": {"controller": 5}}]}]})");
    EXPECT_TRUE(log->Contains(LogLevel::Error, "unknown key \"lenght\""));
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "leads to an unknown state"));
    EXPECT_TRUE(log->ContainsAny("Missing"));
    for (const char* name : {"One", "Two", "Three"}) {
        ASSERT_TRUE(engine.FindObject(name)) << name;
        EXPECT_TRUE(engine.FindObject(name)->GetComponent<Animator>()) << name;
    }
    auto one = engine.FindObject("One")->GetComponent<Animator>();
    // The matching transition leads to the unknown state, so it is not followed. State A itself
    // survived the bad key and is still current.
    one->SetTrigger("go");
    engine.Step(0.1);
    EXPECT_EQ(one->GetCurrentAnimatorStateInfo().Name, "A");
    // A controller that cannot be found leaves the component in place with a null controller.
    EXPECT_FALSE(engine.FindObject("Two")->GetComponent<Animator>()->Controller());
}

TEST_F(AnimatorTest, ExitStreamCompletesWhenTheAnimatorIsDestroyed) {
    auto object = engine.CreateObject("Temp");
    auto animator = object->AddComponent<Animator>();
    bool completed = false;
    // The second callback runs on completion. The animator has no controller here, so the stream
    // is available and completes without one.
    animator->OnStateMachineExitAsObservable().Subscribe([](const StateMachineExitInfo&) {},
                                                         [&] { completed = true; });
    object->Destroy();
    // The test looks for completion after a frame has run, not straight after Destroy.
    engine.Step(0.1);
    EXPECT_TRUE(completed);
}

namespace {

// A component with a curve field, as tween components have.
class CurveHolder : public Component {
public:
    // Public, so that a pointer to the member can be handed to the registry as the field's target.
    AnimationCurve Curve;
};

} // namespace

TEST_F(AnimatorTest, CurvesReadFromSceneFields) {
    // The type has to be registered before the scene is loaded, because the JSON names it.
    ComponentRegistry::Global().Register<CurveHolder>("CurveHolder").Field("curve", &CurveHolder::Curve);
    ScopedLogCapture log;
    // The good objects show the accepted forms: a list of keys as arrays or objects, the same list
    // under "keys", and the "linear" and "easeInOut" shorthands. The bad ones hold a key of three
    // numbers, a misspelled key, two numbers where four are needed, a string, and two numbers
    // beyond the float range.
    LoadScene(R"({"objects": [
        {"name": "Keys", "components": [{"type": "CurveHolder", "fields": {"curve":
            [[0, 0], {"time": 2, "value": 1, "inTangent": -1}, [1, 3, 0.5, 0.25]]}}]},
        {"name": "Wrapped", "components": [{"type": "CurveHolder", "fields": {"curve": {"keys": [[0, 5]]}}}]},
        {"name": "Linear", "components": [{"type": "CurveHolder", "fields": {"curve": {"linear": [0, 0, 2, 4]}}}]},
        {"name": "Ease", "components": [{"type": "CurveHolder", "fields": {"curve": {"easeInOut": [0, 0, 1, 1]}}}]},
        {"name": "Bad1", "components": [{"type": "CurveHolder", "fields": {"curve": [[0, 1, 2]]}}]},
        {"name": "Bad2", "components": [{"type": "CurveHolder", "fields": {"curve": [{"time": 0, "valeu": 1}]}}]},
        {"name": "Bad3", "components": [{"type": "CurveHolder", "fields": {"curve": {"linear": [0, 1]}}}]},
        {"name": "Bad4", "components": [{"type": "CurveHolder", "fields": {"curve": "smooth"}}]},
        {"name": "Bad5", "components": [{"type": "CurveHolder", "fields": {"curve": [[0, 1e39]]}}]},
        {"name": "Bad6", "components": [{"type": "CurveHolder", "fields": {"curve": [{"time": 0, "value": 0, "outTangent": -1e39}]}}]}]})");
    // The lambda returns the curve by value, so callers hold a copy that does not depend on the
    // component.
    auto curve = [&](const char* name) {
        return engine.FindObject(name)->GetComponent<CurveHolder>()->Curve;
    };

    const AnimationCurve keys = curve("Keys");
    ASSERT_EQ(keys.Length(), 3u);
    // The keys were written at times 0, 2 and 1, so the one written last ends up at index 1 after
    // sorting.
    EXPECT_EQ(keys[1], Keyframe(1, 3, 0.5f, 0.25f));
    // The object form left out "outTangent", which then defaults to 0.
    EXPECT_EQ(keys[2], Keyframe(2, 1, -1, 0));
    EXPECT_FLOAT_EQ(curve("Wrapped").Evaluate(9), 5.0f);
    EXPECT_FLOAT_EQ(curve("Linear").Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(curve("Ease").Evaluate(0.5f), 0.5f);
    for (const char* bad : {"Bad1", "Bad2", "Bad3", "Bad4", "Bad5", "Bad6"}) {
        // A rejected field keeps the component's default empty curve; no partly read keys are left
        // in it.
        EXPECT_EQ(curve(bad).Length(), 0u) << bad;
    }
    // The fragments follow the order of the bad objects. The tangent needs its own range check
    // because -1e39 would become infinite as a float, and an infinite tangent has a meaning of its
    // own: a step.
    for (const char* fragment :
         {"[time, value] or", "unknown key \"valeu\"", "expected [timeStart", "expected a curve",
          "a key holds numbers within the float range, found 1e+39",
          "\"outTangent\" must be within the float range, found -1e+39"}) {
        EXPECT_TRUE(log->Contains(LogLevel::Error, fragment)) << fragment;
    }
}
