/*
 * Gives each UI test its own engine plus helpers that build scenes on it. Objects can be made
 * directly from anchor corners, or a whole scene can be loaded from JSON text, and both routes end
 * up in the same engine.
 */
#pragma once

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/UiTypes.h"

#include <gtest/gtest.h>
#include <string>

namespace UiTest {

using namespace Platform::Runtime;

class UiFixture : public ::testing::Test {
protected:
    // The registry is global while the fixture is built anew for each test, so this runs once per
    // test in the process.
    UiFixture() { RegisterUiTypes(ComponentRegistry::Global()); }

    // A UI object under `parent` (a root when null) with a rect transform placed by its corners in
    // the parent (fractions, no offsets).
    Ref<SceneObject> Panel(const std::string& name, SceneObject* parent, Vector2 anchorMin,
                           Vector2 anchorMax) {
        auto object = engine.CreateObject(name);
        if (parent) {
            object->SetParent(parent);
        }
        auto rect = object->AddComponent<RectTransform>();
        rect->SetAnchorMin(anchorMin);
        rect->SetAnchorMax(anchorMax);
        rect->SetSizeDelta({0.0f, 0.0f});
        return object;
    }

    Ref<Button> ButtonAt(const std::string& name, SceneObject* parent, Vector2 anchorMin, Vector2 anchorMax) {
        auto object = Panel(name, parent, anchorMin, anchorMax);
        object->AddComponent<Image>();
        return object->AddComponent<Button>();
    }

    void LoadScene(const std::string& json) {
        // The build list, the source and the load must agree on the scene name.
        engine.Scenes().SetBuildList({"ui"});
        engine.Scenes().AddSceneSource("ui", json);
        engine.Scenes().LoadScene("ui");
        // A step of zero seconds gives the engine one frame after the load without advancing time.
        engine.Step(0.0);
    }

    Engine engine;
};

} // namespace UiTest
