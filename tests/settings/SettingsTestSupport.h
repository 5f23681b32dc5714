/*
 * Builds the small scene that the settings tests share, and the fixture that runs it in an engine
 * of its own. The constructor registers the component types, then LoadScene composes the JSON,
 * adds it under the name "settings" and steps one frame. After that the lookups find objects by
 * path, so they need a successful load first, and their paths must match the object names in the
 * JSON.
 */
#pragma once

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/UiTypes.h"
#include "settings/SettingsTypes.h"

#include <gtest/gtest.h>
#include <string>

namespace Tavrin::Base::Framework::Settings::Tests {

// At this step the 0.25 s Closing state ends in its third frame (0.1, 0.2, 0.3), which the frame
// counts of the popup tests rely on.
inline constexpr double FrameDelta = 0.1;

// A scene as the game authors it: a settings button and the popup with two close buttons, its
// animator closing through a 0.25 s state that leads to the state machine's exit.
inline std::string SettingsScene(const std::string& buttonFields) {
    // The extra fields go in front of settingsPopup, with a comma only when there are some:
    // "iosOnly": false gives {"iosOnly": false, "settingsPopup": ...}, while an empty string
    // leaves settingsPopup alone and the JSON valid. Each "ref" must match an "id" further down:
    // popup, close and cross.
    return R"({"objects": [{"name": "Canvas", "children": [
        {"name": "SettingsButton", "components": [{"type": "Button"},
            {"type": "SettingsButton", "fields": {)" +
           buttonFields + (buttonFields.empty() ? "" : ", ") +
           R"("settingsPopup": {"ref": "popup", "component": "SettingsPopup"}}}]},
        {"name": "SettingsPopup", "id": "popup", "components": [
            {"type": "Animator", "fields": {"controller": {"type": "AnimatorController", "fields": {
                "defaultState": "Open",
                "states": [{"name": "Open", "loop": true}, {"name": "Closing", "length": 0.25}],
                "transitions": [{"from": "Open", "to": "Closing", "trigger": "close"},
                                {"from": "Closing", "to": "Exit"}]}}}},
            {"type": "SettingsPopup", "fields": {"closeButtons": [
                {"ref": "close", "component": "Button"}, {"ref": "cross", "component": "Button"}]}}],
         "children": [
            {"name": "Title", "components": [{"type": "Text", "fields": {"text": "Zimble"}}]},
            {"name": "CloseButton", "id": "close", "components": [{"type": "Button"}]},
            {"name": "CloseCross", "id": "cross", "components": [{"type": "Button"}]}]}]}]})";
}

class SettingsSceneTest : public ::testing::Test {
protected:
    // The scene names its components by type string, so the types have to be registered before a
    // load. The registry is global while the fixture is built for each test, so the registration
    // repeats within one process.
    SettingsSceneTest() {
        auto& registry = Platform::Runtime::ComponentRegistry::Global();
        Platform::Runtime::RegisterUiTypes(registry);
        Platform::Runtime::RegisterAnimationTypes(registry, Platform::Runtime::AssetRegistry::Global());
        RegisterSettingsTypes(registry);
    }

    // Loads the scene and steps its first frame, in which the components start.
    void LoadScene(const std::string& buttonFields) { LoadSceneJson(SettingsScene(buttonFields)); }

    // Expects the settings button and popup as Canvas/SettingsButton and Canvas/SettingsPopup.
    void LoadSceneJson(const std::string& json) {
        // The name and its source must be known before LoadScene asks for the scene by that name.
        engine.Scenes().SetBuildList({"settings"});
        engine.Scenes().AddSceneSource("settings", json);
        engine.Scenes().LoadScene("settings");
        engine.Step(FrameDelta);
        ASSERT_NE(engine.Scenes().GetSceneByName("settings"), nullptr) << "the scene did not load";
    }

    // A missing object fails the test with its path, and the empty reference is still returned.
    // ASSERT is not possible here because it needs a function that returns void.
    Platform::Runtime::Ref<Platform::Runtime::SceneObject> Find(const std::string& path) {
        auto object = engine.Scenes().GetSceneByName("settings")->FindObject(path);
        EXPECT_TRUE(object) << path;
        return object;
    }
    Platform::Runtime::Ref<Platform::Runtime::SceneObject> Popup() { return Find("Canvas/SettingsPopup"); }
    Platform::Runtime::Ref<Platform::Runtime::SceneObject> OpenButtonObject() {
        return Find("Canvas/SettingsButton");
    }
    Platform::Runtime::Ref<Platform::Runtime::Button> OpenButton() {
        return OpenButtonObject()->GetComponent<Platform::Runtime::Button>();
    }
    Platform::Runtime::Ref<Platform::Runtime::Button> CloseButton(const std::string& name) {
        return Find("Canvas/SettingsPopup/" + name)->GetComponent<Platform::Runtime::Button>();
    }

    Platform::Runtime::Engine engine;
};

} // namespace Tavrin::Base::Framework::Settings::Tests
