#include "UiTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/UiPointer.h"
#include "platform/engine/ui/UiRaycaster.h"

#include <cmath>
#include <vector>

using namespace UiTest;

namespace {

// Keeps the notified values in order. The listener captures this, so a recorder must stay in place
// for as long as its slider can still notify.
struct Recorder {
    std::vector<float> values;
    void Attach(Slider& slider) {
        slider.OnValueChanged.AddListener([this](float v) { values.push_back(v); });
    }
};

} // namespace

TEST_F(UiFixture, SliderNotifiesOnlyRealChanges) {
    auto slider = engine.CreateObject("Slider")->AddComponent<Slider>();
    Recorder changes;
    changes.Attach(*slider);

    // The default range is 0 to 1. A notification is sent only when the stored value, after
    // clamping, differs from the one before.
    slider->SetValue(0.5f);
    slider->SetValue(0.5f); // same value
    slider->SetValue(7.0f); // clamped to 1
    slider->SetValue(1.0f); // still 1
    // NaN is ignored: the value stays 1 and nobody is notified, so the next call is a real change
    // from 1 to 0.
    slider->SetValue(std::nanf(""));
    slider->SetValue(-0.0f); // 0
    slider->SetValue(0.0f);  // 0 again (-0 == 0)
    // Stores 0.25 silently. The following SetValue then finds no difference, so 0.25 never shows
    // up in the recorded list.
    slider->SetValueWithoutNotify(0.25f);
    slider->SetValue(0.25f);
    EXPECT_EQ(changes.values, (std::vector<float>{0.5f, 1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);

    // Narrowing the bounds moves the value, which notifies; widening them does not.
    slider->SetMaxValue(0.2f);
    // The narrower maximum before this pulled the value from 0.25 to 0.2 and notified once. The
    // two wider bounds leave it at 0.2.
    slider->SetMaxValue(10.0f);
    slider->SetMinValue(-10.0f);
    EXPECT_EQ(changes.values, (std::vector<float>{0.5f, 1.0f, 0.0f, 0.2f}));
    // The range is now -10 to 10, so the normalized value is (0.2 + 10) / 20 = 0.51.
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.51f);

    slider->SetWholeNumbers(true); // 0.2 -> 0
    // 2.4 and 2.2 both round to 2, so only the first notifies. The normalized 1 then maps to the
    // maximum, 10.
    slider->SetValue(2.4f);
    slider->SetValue(2.2f);
    slider->SetNormalizedValue(1.0f);
    EXPECT_EQ(changes.values, (std::vector<float>{0.5f, 1.0f, 0.0f, 0.2f, 0.0f, 2.0f, 10.0f}));
}

TEST_F(UiFixture, SliderFromSceneKeepsItsValueAndMovesItsFill) {
    // Pitch spans the full canvas width and is 80 high around y 960, with a range of 0.5 to 2. Its
    // binding gives no argument, so Mirror receives whatever value Pitch changes to.
    LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"type": "RectTransform", "fields":
          {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
        "children": [
          {"name": "Pitch", "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [0, 80]}},
              {"type": "Image"},
              {"type": "Slider", "fields": {"value": 1.5, "minValue": 0.5, "maxValue": 2, "fillRect": "Fill",
                  "onValueChanged": [{"target": "Mirror", "operation": "SetValue"}]}}],
           "children": [{"name": "Fill", "components": [{"type": "RectTransform", "fields":
              {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}, {"type": "Image"}]}]},
          {"name": "Mirror", "components": [{"type": "Slider", "fields": {"maxValue": 10}}]}]}]})");
    auto slider = engine.FindObject("Pitch")->GetComponent<Slider>();
    auto mirror = engine.FindObject("Mirror")->GetComponent<Slider>();
    auto fill = engine.FindObject("Fill")->GetComponent<RectTransform>();
    ASSERT_TRUE(slider && mirror && fill);
    // The scene names the fill object by a string; the reference must resolve to that object's
    // RectTransform, although Fill is a child listed after the field.
    EXPECT_EQ(slider->FillRect().Get(), fill.Get());
    EXPECT_FALSE(slider->HandleRect());
    // "value" came before "maxValue" in the file and still survives clamping.
    EXPECT_FLOAT_EQ(slider->Value(), 1.5f);
    // The fill's upper anchor is the normalized value: (1.5 - 0.5) / (2 - 0.5) = 2/3.
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(mirror->Value(), 0.0f); // no notification while loading

    // Dragging through the pointer: the slider spans x 0..1080.
    UiPointer pointer(engine);
    // x 540 is half of 1080, so the value becomes 0.5 + 0.5 * 1.5 = 1.25.
    pointer.Down({540, 960});
    EXPECT_FLOAT_EQ(slider->Value(), 1.25f);
    pointer.Move({1080 * 0.75f, 2000}); // off the slider vertically still drags
    // Left of the slider's start, so the value clamps to the minimum, 0.5, and the fill shrinks to
    // nothing.
    pointer.Move({-50, 960});
    pointer.Up({-50, 960});
    pointer.Move({1080, 960}); // released: no effect
    EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.0f);
    EXPECT_FLOAT_EQ(mirror->Value(), 0.5f); // the authored binding got the dynamic value
}

// A drag a quarter of the way along the rectangle from its lower x and y edges: reversed
// directions count from the other end, and fill and handle follow along the slider's own axis.
TEST_F(UiFixture, SliderDirectionsSetTheAxisAndTheEndTheValueCountsFrom) {
    struct Case {
        const char* direction;
        SliderDirection expected;
        // The value expected after the drag, on the default range of 0 to 1.
        float value;
        // 0 compares x components, 1 compares y components.
        int axis;
        float fillMin, fillMax;
    };
    // The drag point lies 0.25 along the axis from the lower edge. A reversed slider counts from
    // the far end, so its value is 1 - 0.25 = 0.75 and its fill covers 0.25 to 1.
    const Case cases[] = {
        {"LeftToRight", SliderDirection::LeftToRight, 0.25f, 0, 0.0f, 0.25f},
        {"RightToLeft", SliderDirection::RightToLeft, 0.75f, 0, 0.25f, 1.0f},
        {"BottomToTop", SliderDirection::BottomToTop, 0.25f, 1, 0.0f, 0.25f},
        {"TopToBottom", SliderDirection::TopToBottom, 0.75f, 1, 0.25f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.direction);
        LoadScene(
            std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "RectTransform", "fields":
              {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
            "children": [{"name": "Bar", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0.25, 0.25], "anchorMax": [0.75, 0.75], "sizeDelta": [0, 0]}},
                {"type": "Slider", "fields": {"direction": ")") +
            c.direction + R"(", "fillRect": "Fill", "handleRect": "Handle"}}],
              "children": [
                {"name": "Fill", "components": [{"type": "RectTransform"}]},
                {"name": "Handle", "components": [{"type": "RectTransform"}]}]}]}]})");
        auto slider = engine.FindObject("Bar")->GetComponent<Slider>();
        auto fill = engine.FindObject("Fill")->GetComponent<RectTransform>();
        auto handle = engine.FindObject("Handle")->GetComponent<RectTransform>();
        ASSERT_TRUE(slider && fill && handle);
        EXPECT_EQ(slider->Direction(), c.expected);
        // Bar takes the middle half of the canvas both ways: x 270 to 810 and y 480 to 1440. The
        // drag point is therefore (405, 720), a quarter along either axis, so one point serves all
        // four directions.
        const Rect rect = engine.FindObject("Bar")->GetComponent<RectTransform>()->CanvasRect();
        ASSERT_TRUE(slider->DragTo({rect.xMin() + rect.width / 4, rect.yMin() + rect.height / 4}));
        EXPECT_FLOAT_EQ(slider->Value(), c.value);
        const auto along = [&](Vector2 v) { return c.axis == 0 ? v.x : v.y; };
        EXPECT_FLOAT_EQ(along(fill->AnchorMin()), c.fillMin);
        EXPECT_FLOAT_EQ(along(fill->AnchorMax()), c.fillMax);
        // Both handle anchors sit at the pointer's position, 0.25 from the lower edge, whichever
        // end the value counts from.
        EXPECT_FLOAT_EQ(along(handle->AnchorMin()), 0.25f);
        EXPECT_FLOAT_EQ(along(handle->AnchorMax()), 0.25f);
    }
}

// Clicks, presses and releases are counted separately, to show which of them a disabled control
// still lets through.
TEST_F(UiFixture, ButtonEventsRespectInteractability) {
    auto button = ButtonAt("Play", nullptr, {0, 0}, {1, 1});
    int clicks = 0, presses = 0, releases = 0;
    button->OnClick.AddListener([&] { ++clicks; });
    button->OnPress.AddListener([&] { ++presses; });
    button->OnRelease.AddListener([&] { ++releases; });

    button->Click();
    button->Press();
    EXPECT_TRUE(button->IsPressed());
    // Disabling does not itself end the press; the next Release does, and it still notifies
    // although the button is disabled.
    button->SetInteractable(false);
    button->Release(); // a held press always ends
    button->Release(); // but only once
    button->Click();
    button->Press();
    // One of each: the second release had no press to end, and the click and press on the disabled
    // button were ignored.
    EXPECT_EQ((std::vector<int>{clicks, presses, releases}), (std::vector<int>{1, 1, 1}));

    button->SetInteractable(true);
    auto group = button->Object().AddComponent<CanvasGroup>();
    // The button's own flag is true again here, so it is the group alone that blocks the click.
    group->SetInteractable(false);
    button->Click();
    group->SetInteractable(true);
    button->Object().SetActive(false);
    button->Click();
    // Neither the click under the disabled group nor the one on the inactive object counted.
    EXPECT_EQ(clicks, 1);
    button->Object().SetActive(true);
    button->Click();
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiFixture, HitTestFindsTheTopmostTarget) {
    // Below fills the canvas, while Above covers x 0 to 540. The point (100, 100) therefore lies
    // on both, and (800, 100) only on Below.
    auto root = Panel("Root", nullptr, {0, 0}, {1, 1});
    auto below = ButtonAt("Below", root.Get(), {0, 0}, {1, 1});
    auto above = ButtonAt("Above", root.Get(), {0, 0}, {0.5f, 1});
    // A label on the upper button: hitting it reaches the button through its parent.
    auto label = Panel("Label", &above->Object(), {0, 0}, {1, 0.5f});
    // The panel needs a graphic to be hit at all; Label covers the lower half of Above, up to y
    // 960.
    label->AddComponent<Image>();

    auto hit = UiRaycaster::Raycast(engine, {100, 100});
    // Target is the graphic that was struck, while Control is the button that answers for it.
    EXPECT_EQ(hit.Target->Name(), "Label");
    EXPECT_EQ(hit.Control.Get(), above.Get());
    EXPECT_EQ(UiRaycaster::Raycast(engine, {800, 100}).Control.Get(), below.Get());
    EXPECT_FALSE(UiRaycaster::Raycast(engine, {2000, 100}));

    // With the label out of raycasting, the same point falls through to the image of Above, so the
    // control stays the same but the target changes.
    label->GetComponent<Image>()->SetRaycastTarget(false);
    EXPECT_EQ(UiRaycaster::Raycast(engine, {100, 100}).Target.Get(), above->GetComponent<Image>().Get());
    auto group = above->Object().AddComponent<CanvasGroup>();
    // A group that does not block raycasts takes the button and its children out of the hit test,
    // so Below is found.
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(UiRaycaster::Raycast(engine, {100, 100}).Control.Get(), below.Get());
    group->SetBlocksRaycasts(true);
    above->Object().SetActive(false);
    EXPECT_EQ(UiRaycaster::Raycast(engine, {100, 100}).Control.Get(), below.Get());

    // A higher sorting order on another canvas covers everything.
    auto overlay = ButtonAt("Overlay", nullptr, {0, 0}, {1, 1});
    overlay->Object().AddComponent<Canvas>()->SetSortingOrder(10);
    // Created last, Later would win at equal sorting order. It loses to the overlay's order of 10
    // until the overlay is deactivated, and then lies above Below.
    auto later = ButtonAt("Later", nullptr, {0, 0}, {1, 1});
    EXPECT_EQ(UiRaycaster::Raycast(engine, {800, 100}).Control.Get(), overlay.Get());
    overlay->Object().SetActive(false);
    EXPECT_EQ(UiRaycaster::Raycast(engine, {800, 100}).Control.Get(), later.Get());
}

TEST_F(UiFixture, PointerClicksOnlyWhenReleasedOverTheSameButton) {
    auto left = ButtonAt("Left", nullptr, {0, 0}, {0.5f, 1});
    auto right = ButtonAt("Right", nullptr, {0.5f, 0}, {1, 1});
    std::vector<std::string> events;
    for (auto& button : {left, right}) {
        // Copied into each listener, since the loop's variables are gone by the time events fire.
        const std::string name = button->Name();
        button->OnClick.AddListener([&events, name] { events.push_back(name + " click"); });
        button->OnPress.AddListener([&events, name] { events.push_back(name + " press"); });
        button->OnRelease.AddListener([&events, name] { events.push_back(name + " release"); });
    }
    UiPointer pointer(engine);
    // A tap is a press and a release at one point. The release is reported before the click.
    pointer.Tap({100, 100});
    pointer.Down({100, 100});
    pointer.Up({900, 100}); // slid off: no click
    pointer.Down({900, 100});
    // Cancel ends the press with a release event but no click, even though the pointer is still
    // over the button.
    pointer.Cancel();
    EXPECT_EQ(events, (std::vector<std::string>{"Left press", "Left release", "Left click", "Left press",
                                                "Left release", "Right press", "Right release"}));

    // A disabled button on top shields the one below it.
    events.clear();
    auto cover = ButtonAt("Cover", nullptr, {0, 0}, {1, 1});
    cover->SetInteractable(false);
    // The disabled cover takes the hit without reacting, so Left gets no event and the pointer
    // captures nothing.
    pointer.Tap({100, 100});
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(pointer.Captured());
}

TEST_F(UiFixture, SceneBindingsCallOperationsOnClickPressAndRelease) {
    // Must exist before the scene loads: Bad is never clicked, so the error for its unknown
    // operation comes from loading.
    ScopedLogCapture log;
    // The Press binding names only a target and an operation, while the Release binding also names
    // the component. The click binding carries a fixed argument, 0.75.
    LoadScene(R"({"objects": [
        {"name": "Go", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "fields": {
            "onClick": [{"target": "Volume", "operation": "SetValue", "argument": 0.75}],
            "onPress": [{"target": "Other", "operation": "Press"}],
            "onRelease": [{"target": "Other", "component": "Button", "operation": "Release"}]}}]},
        {"name": "Other", "components": [{"type": "Button", "fields": {"interactable": true}}]},
        {"name": "Volume", "components": [{"type": "Slider"}]},
        {"name": "Bad", "components": [{"type": "Button", "fields": {
            "onClick": [{"target": "Volume", "operation": "NoSuchOperation"}]}}]}]})");
    auto go = engine.FindObject("Go")->GetComponent<Button>();
    auto other = engine.FindObject("Other")->GetComponent<Button>();
    auto volume = engine.FindObject("Volume")->GetComponent<Slider>();
    ASSERT_TRUE(go && other && volume);
    go->Press();
    EXPECT_TRUE(other->IsPressed());
    go->Release();
    EXPECT_FALSE(other->IsPressed());
    go->Click();
    EXPECT_FLOAT_EQ(volume->Value(), 0.75f);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "NoSuchOperation"));
    // The unusable binding does not cost the object its button.
    EXPECT_TRUE(engine.FindObject("Bad")->GetComponent<Button>());
}

// A touch screen's finger is larger than a thin control: with a minimum target size, a point next
// to a small control, on what lies behind it, reaches the nearest control within that size; a
// control hit exactly, or anything drawn above, still wins, and nothing changes without a size.
TEST_F(UiFixture, AMinimumTargetSizeGrowsTheHitAreaOfSmallControls) {
    auto root = Panel("Root", nullptr, {0, 0}, {1, 1});
    root->AddComponent<Image>(); // the background: a raycast target without a control
    // Two thin strips across the canvas (1080 × 1920): 19 units tall at y 960, 29 at y 1010.
    auto thin = ButtonAt("Thin", root.Get(), {0.25f, 0.5f}, {0.75f, 0.51f});
    auto other = ButtonAt("Other", root.Get(), {0.25f, 0.52f}, {0.75f, 0.535f});
    const float finger = 60;

    struct Case {
        Vector2 point;
        float minimum;
        const char* expected; // the control hit, or "" for none
    };
    const Case cases[] = {
        {{540, 950}, 0, ""},           // just below Thin, exactly: the background
        {{540, 950}, finger, "Thin"},  // within half a finger of Thin's centre
        {{540, 900}, finger, ""},      // too far from it
        {{540, 966}, finger, "Thin"},  // on Thin itself
        {{540, 985}, finger, "Thin"},  // between the two, nearer Thin
        {{540, 994}, finger, "Other"}, // between the two, nearer Other
        {{100, 965}, finger, ""},      // beside the strips: only their height grows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.y) + " with " + std::to_string(c.minimum));
        const auto hit = UiRaycaster::Raycast(engine, c.point, c.minimum);
        EXPECT_EQ(hit.Control ? hit.Control->Object().Name() : std::string(), c.expected);
    }

    // A disabled control is no target for a near miss; a cover drawn above blocks the reach.
    thin->SetInteractable(false);
    EXPECT_FALSE(UiRaycaster::Raycast(engine, {540, 950}, finger).Control);
    thin->SetInteractable(true);
    auto cover = Panel("Cover", root.Get(), {0, 0}, {1, 0.5f});
    cover->AddComponent<Image>();
    EXPECT_FALSE(UiRaycaster::Raycast(engine, {540, 950}, finger).Control);

    // The pointer clicks through the grown area: down and up beside the button.
    cover->SetActive(false);
    int clicks = 0;
    thin->OnClick.AddListener([&] { ++clicks; });
    UiPointer(engine, finger).Tap({540, 950});
    UiPointer(engine).Tap({540, 950});
    EXPECT_EQ(clicks, 1);
}
