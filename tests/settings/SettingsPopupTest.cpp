/*
 * Drives the closing path of the settings popup in a running scene: a close button sets an
 * animator trigger, the Closing state plays out, and the popup is hidden when the state machine
 * exits. Each test starts with a scene that has already run one frame, opens the popup with Open
 * and measures closing with FramesUntilHidden. The expected counts follow from FrameDelta and the
 * 0.25 s Closing state of the shared scene, so changing either one changes the numbers here.
 */
#include "settings/SettingsPopup.h"

#include "SettingsTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/engine/animation/Animator.h"

#include <gtest/gtest.h>

namespace Tavrin::Base::Framework::Settings::Tests {
namespace {

using Delivery::SettingsPopup;
using Platform::Runtime::Animator;
using Platform::Runtime::LogLevel;

class SettingsPopupTest : public SettingsSceneTest {
protected:
    // With iosOnly off, the settings button also stays active in an Android build, where Open
    // would otherwise find it hidden.
    void SetUp() override { LoadScene(R"("iosOnly": false)"); }

    void Open() {
        OpenButton()->Click();
        ASSERT_TRUE(Popup()->ActiveSelf());
    }

    // Frames until the popup hides, or -1 if it is still shown after `limit` frames.
    int FramesUntilHidden(int limit = 20) {
        // The step comes before the check, so a popup that hides during the first step gives 1,
        // and 0 is not a possible result.
        for (int frame = 1; frame <= limit; ++frame) {
            engine.Step(FrameDelta);
            if (!Popup()->ActiveSelf()) {
                return frame;
            }
        }
        return -1;
    }
};

TEST_F(SettingsPopupTest, StartsHiddenAfterTheSceneStarts) {
    EXPECT_FALSE(Popup()->ActiveSelf());
    ASSERT_TRUE(Popup()->GetComponent<SettingsPopup>());
    for (const char* name : {"CloseButton", "CloseCross"}) {
        EXPECT_EQ(CloseButton(name)->OnClick.ListenerCount(), 1u) << name;
    }
}

TEST_F(SettingsPopupTest, AnyCloseButtonHidesThePopupOnlyAtTheStateMachineExit) {
    auto animator = Popup()->GetComponent<Animator>();
    ASSERT_TRUE(animator);
    std::vector<long long> exitFrames;
    auto watch = animator->OnStateMachineExitAsObservable().Subscribe(
        [&] { exitFrames.push_back(engine.Clock().FrameCount()); });

    for (const char* name : {"CloseButton", "CloseCross"}) {
        SCOPED_TRACE(name);
        Open();
        engine.Step(FrameDelta);
        // Each round must count just the exits of its own close.
        exitFrames.clear();

        CloseButton(name)->Click();
        EXPECT_TRUE(animator->IsTriggerSet(SettingsPopup::CloseTrigger()));
        EXPECT_TRUE(Popup()->ActiveSelf()) << "hidden inside the click";

        const long long clickFrame = engine.Clock().FrameCount();
        const int frames = FramesUntilHidden();
        // Closing lasts 0.25 s at 0.1 s a frame: the transition frame, then three more.
        EXPECT_EQ(frames, 4);
        ASSERT_EQ(exitFrames.size(), 1u);
        // The exit and the hiding fall in the same frame: four frames after the click.
        EXPECT_EQ(exitFrames[0], clickFrame + frames);
    }
    watch.Dispose();
}

TEST_F(SettingsPopupTest, SecondCloseDuringTheAnimationSetsTheTriggerAgainAndHidesAtTheFirstExit) {
    Open();
    engine.Step(FrameDelta);
    auto animator = Popup()->GetComponent<Animator>();
    CloseButton("CloseButton")->Click();
    engine.Step(FrameDelta);
    ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Closing"));
    EXPECT_FALSE(animator->IsTriggerSet(SettingsPopup::CloseTrigger())) << "the transition used it";

    CloseButton("CloseCross")->Click();
    EXPECT_TRUE(animator->IsTriggerSet(SettingsPopup::CloseTrigger()));
    // One of the four closing frames was already spent on the transition above, so three remain.
    // If the second press restarted the animation, the count would be higher.
    EXPECT_EQ(FramesUntilHidden(), 3);

    // The trigger left over from the second press must not close the reopened popup.
    Open();
    EXPECT_EQ(FramesUntilHidden(10), -1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Open"));
}

TEST_F(SettingsPopupTest, ReopeningKeepsTheListenersRegisteredOnce) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Open();
        // Five frames are one more than a close takes, so a popup that began closing by itself on
        // reopening would be caught here.
        EXPECT_EQ(FramesUntilHidden(5), -1) << "the start step ran again on reopening";
        CloseButton("CloseCross")->Click();
        EXPECT_EQ(FramesUntilHidden(), 4);
    }
    for (const char* name : {"CloseButton", "CloseCross"}) {
        EXPECT_EQ(CloseButton(name)->OnClick.ListenerCount(), 1u) << name;
    }
}

TEST_F(SettingsPopupTest, DestroyedWhileClosingEndsQuietly) {
    Open();
    engine.Step(FrameDelta);
    CloseButton("CloseButton")->Click();
    // This frame moves the animator into Closing, so the popup is destroyed with its close still
    // pending.
    engine.Step(FrameDelta);

    Platform::Runtime::ScopedLogCapture capture;
    Popup()->Destroy();
    engine.Step(FrameDelta);
    engine.Step(FrameDelta);
    EXPECT_EQ(capture->Messages(LogLevel::Error).size(), 0u);
}

} // namespace
} // namespace Tavrin::Base::Framework::Settings::Tests
