/*
 * Tests how rectangles are worked out from anchors, pivot, offset and size, and how graphics are
 * collected for drawing. Expected rectangles are in canvas units with the origin at the bottom
 * left. A child's rectangle is computed within its parent's, and group alpha combines down the
 * same hierarchy. The last test loads a scene from JSON and reads the fields back through the UI
 * types.
 */
#include "UiTestSupport.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiRaycaster.h"

using namespace UiTest;

TEST(RectTransformLayout, PlacesByAnchorsPivotOffsetAndSize) {
    struct Case {
        const char* Name;
        // Size is added to the span between the anchors: it is the full size when they coincide
        // and a difference when they are apart. Position shifts the result.
        Vector2 AnchorMin, AnchorMax, Position, Size, Pivot;
        Rect Expected;
    };
    const Rect parent(0, 0, 1080, 1920);
    // For the centred case the anchors meet at (540, 960); taking off half the size, (100, 50),
    // gives (440, 910). In the top-left case the pivot lands at (30, 1920 - 40) = (30, 1880), and
    // the height of 50 hangs below it, so y is 1830. The padded case is 1080 - 40 = 1040 wide and
    // starts at 20.
    const std::vector<Case> cases = {
        {"centred fixed size",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {200, 100},
         {0.5f, 0.5f},
         {440, 910, 200, 100}},
        {"stretched full", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0, 1080, 1920}},
        {"stretched with 20 padding", {0, 0}, {1, 1}, {0, 0}, {-40, -40}, {0.5f, 0.5f}, {20, 20, 1040, 1880}},
        {"bottom banner", {0, 0}, {1, 0}, {0, 0}, {0, 150}, {0.5f, 0}, {0, 0, 1080, 150}},
        {"top-left corner, pivot top-left",
         {0, 1},
         {0, 1},
         {30, -40},
         {100, 50},
         {0, 1},
         {30, 1830, 100, 50}},
        {"right half, shifted", {0.5f, 0}, {1, 1}, {10, 0}, {0, 0}, {0.5f, 0.5f}, {550, 0, 540, 1920}},
    };
    for (const Case& c : cases) {
        // The object has no parent, so CanvasRect falls back to the default canvas, whose size
        // equals the parent rectangle passed to RectIn. Both must give the same answer.
        Platform::Runtime::Engine engine;
        auto object = engine.CreateObject("r");
        auto rect = object->AddComponent<RectTransform>();
        rect->SetAnchorMin(c.AnchorMin);
        rect->SetAnchorMax(c.AnchorMax);
        rect->SetAnchoredPosition(c.Position);
        rect->SetSizeDelta(c.Size);
        rect->SetPivot(c.Pivot);
        EXPECT_EQ(rect->RectIn(parent), c.Expected) << c.Name;
        EXPECT_EQ(rect->CanvasRect(), c.Expected) << c.Name << " (default canvas)";
    }
}

TEST_F(UiFixture, NestedRectsFollowTheirParentsAndCanvas) {
    auto root = Panel("Canvas", nullptr, {0, 0}, {1, 1});
    root->AddComponent<Canvas>()->SetReferenceResolution({1000, 2000});
    auto top = Panel("Top", root.Get(), {0, 0.5f}, {1, 1});
    auto inner = Panel("Inner", top.Get(), {0.25f, 0.25f}, {0.75f, 0.75f});
    // Top covers y 1000 to 2000. Inner starts a quarter in, at x 250 and y 1000 + 250 = 1250, and
    // is half of 1000 each way.
    EXPECT_EQ(inner->GetComponent<RectTransform>()->CanvasRect(), Rect(250, 1250, 500, 500));
    // Flipping measures y from the other edge: 2000 - 1250 - 500 = 250.
    EXPECT_EQ(Rect(250, 1250, 500, 500).FlippedY(2000), Rect(250, 250, 500, 500));
    // The lower edges belong to a rectangle and the upper ones do not, so neighbours that share an
    // edge never both contain a point on it.
    EXPECT_TRUE(Rect(0, 0, 10, 10).Contains({0, 0}));
    EXPECT_FALSE(Rect(0, 0, 10, 10).Contains({10, 5}));
}

TEST_F(UiFixture, CollectsGraphicsInDrawOrderWithGroupAlpha) {
    auto back = Panel("Back", nullptr, {0, 0}, {1, 1});
    back->AddComponent<Canvas>()->SetSortingOrder(5);
    back->AddComponent<Image>();
    auto front = Panel("Front", nullptr, {0, 0}, {1, 1});
    // Front is created second but has the lower sorting order, so its content must be collected
    // before Back's.
    front->AddComponent<Canvas>()->SetSortingOrder(-1);
    auto group = front->AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    auto label = Panel("Label", front.Get(), {0, 0}, {1, 0.5f});
    auto text = label->AddComponent<Text>();
    text->SetColor({1, 1, 1, 0.5f});
    auto hidden = Panel("Hidden", front.Get(), {0, 0}, {1, 1});
    hidden->AddComponent<Image>();
    hidden->SetActive(false);

    const auto elements = UiRaycaster::Collect(engine);
    // Only the text and Back's image count: Front itself has no graphic, and Hidden is inactive.
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].Target.Get(), text.Get()); // sorting order -1 draws first
    // The group's 0.5 multiplied by the colour's 0.5.
    EXPECT_FLOAT_EQ(elements[0].Alpha, 0.25f);
    EXPECT_FLOAT_EQ(text->EffectiveAlpha(), 0.25f);
    EXPECT_EQ(elements[0].CanvasRect, Rect(0, 0, 1080, 960));
    EXPECT_EQ(elements[1].Target->Name(), "Back");

    // A nested group that ignores its parents starts afresh.
    auto inner = label->AddComponent<CanvasGroup>();
    inner->SetIgnoreParentGroups(true);
    inner->SetAlpha(0.8f);
    // Without the ignore flag this would be 0.5 * 0.8 = 0.4. The text colour's alpha is no part of
    // a group's effect.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectOn(*label).Alpha, 0.8f);
}

TEST_F(UiFixture, SceneFieldsReachTheUiTypes) {
    ScopedLogCapture log;
    LoadScene(R"({"objects": [
        {"name": "Canvas", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
            {"type": "Canvas", "fields": {"sortingOrder": 2}},
            {"type": "CanvasGroup", "fields": {"alpha": 0.5, "interactable": false}}],
         "children": [
            {"name": "Title", "components": [
                {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                     "sizeDelta": [0, 200]}},
                {"type": "Text", "fields": {"text": "Zimble", "fontSize": 96, "alignment": "MiddleCenter",
                                            "fontStyle": "Bold", "color": "#FF000080"}}]},
            {"name": "Badge", "components": [
                {"type": "RectTransform"},
                {"type": "Image", "fields": {"sprite": "star", "fillAmount": 1.5, "raycastTarget": false}},
                {"type": "Text", "fields": {"alignment": "Middle"}}]}]}]})");

    auto title = engine.FindObject("Title");
    ASSERT_TRUE(title);
    auto text = title->GetComponent<Text>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), "Zimble");
    EXPECT_EQ(text->FontSize(), 96);
    EXPECT_EQ(text->Alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(text->Style(), FontStyle::Bold);
    EXPECT_FLOAT_EQ(text->GetColor().r, 1.0f);
    // The last two hex digits of the colour are its alpha: 80 is 128 of 255.
    EXPECT_NEAR(text->GetColor().a, 128.0f / 255.0f, 1e-6f);
    // Anchored to the top edge with its pivot there, so it hangs 200 down from 1920 and starts at
    // y 1720.
    EXPECT_EQ(text->CanvasRect(), Rect(0, 1720, 1080, 200));

    // This object also carries the Text with the invalid alignment, which must not stop its Image
    // from loading.
    auto image = engine.FindObject("Badge")->GetComponent<Image>();
    EXPECT_EQ(image->Sprite(), "star");
    // The scene asks for 1.5, which is clamped to 1.
    EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);
    EXPECT_FALSE(image->RaycastTarget());
    // The group sits on Canvas, so its settings reach Title by inheritance.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectOn(*title).Alpha, 0.5f);
    EXPECT_FALSE(CanvasGroup::EffectOn(*title).Interactable);

    // The bad enum names its choices; everything else loaded.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "expected one of UpperLeft"));
}
