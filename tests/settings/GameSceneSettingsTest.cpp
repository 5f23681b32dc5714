// The settings button and popup as the game scene authors them, loaded on their own.
#include "SettingsTestSupport.h"
#include "bootstrap/BuildEnv.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/ui/Text.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace Tavrin::Base::Framework::Settings::Tests {
namespace {

using nlohmann::json;

// Depth-first search in document order: an object is checked before its children, so the first
// match wins and a later duplicate is ignored. An object without a name reads as "" and is still
// descended into. The result points into the json passed in, so that json must outlive it; null
// means no match.
const json* FindNamed(const json& objects, const std::string& name) {
    for (const auto& object : objects) {
        if (object.value("name", "") == name) {
            return &object;
        }
        if (object.contains("children")) {
            if (const auto* found = FindNamed(object["children"], name)) {
                return found;
            }
        }
    }
    return nullptr;
}

class GameSceneSettingsTest : public SettingsSceneTest {
protected:
    void SetUp() override {
        const char* root = std::getenv("ZIMBLE_SOURCE_DIR");
        const std::string path =
            std::string(root != nullptr ? root : ".") + "/assets/scenes/zimble.scene.json";
        std::ifstream file(path);
        ASSERT_TRUE(file) << path;
        const json game = json::parse(file);
        const json* button = FindNamed(game["objects"], "SettingsButton");
        const json* popup = FindNamed(game["objects"], "SettingsPopup");
        ASSERT_TRUE(button && popup) << "the game scene has no SettingsButton / SettingsPopup";
        // Copies just the two subtrees under a new Canvas, which is what makes paths such as
        // "Canvas/SettingsPopup/AppName" resolve.
        const json scene = {
            {"objects", json::array({{{"name", "Canvas"}, {"children", {*button, *popup}}}})}};
        LoadSceneJson(scene.dump());
    }

    std::string TextOf(const std::string& name) {
        auto text = Find("Canvas/SettingsPopup/" + name)->GetComponent<Platform::Runtime::Text>();
        return text ? text->GetText() : std::string();
    }
};

TEST_F(GameSceneSettingsTest, OpensWhereTheButtonIsMeantAndClosesThroughItsAnimation) {
    ASSERT_FALSE(Popup()->ActiveSelf());
    EXPECT_EQ(OpenButtonObject()->ActiveSelf(), !Utils::BuildEnv::IsAndroid());
    if (Utils::BuildEnv::IsAndroid()) {
        Popup()->SetActive(true); // no way in on Android; the popup itself must still work
    } else {
        OpenButton()->Click();
    }
    ASSERT_TRUE(Popup()->ActiveSelf());
    EXPECT_EQ(TextOf("AppName"), "Zimble");
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // version itself open.
    EXPECT_EQ(TextOf("AppVersion").rfind("Version ", 0), 0u) << TextOf("AppVersion");

    engine.Step(FrameDelta);
    int exits = 0;
    // Subscribed only now, so exits counts what happens from the close click onwards.
    auto watch =
        Popup()->GetComponent<Platform::Runtime::Animator>()->OnStateMachineExitAsObservable().Subscribe(
            [&] { ++exits; });
    CloseButton("CloseButton")->Click();
    int frames = 0;
    // The cap of 60 turns a popup that never hides into a failure instead of a hang. Hiding during
    // the first step would leave frames at 1, which the check below rejects.
    while (Popup()->ActiveSelf() && frames < 60) {
        engine.Step(FrameDelta);
        ++frames;
    }
    EXPECT_FALSE(Popup()->ActiveSelf());
    EXPECT_GT(frames, 1) << "hidden before its closing animation played";
    EXPECT_EQ(exits, 1);
    watch.Dispose();
}

} // namespace
} // namespace Tavrin::Base::Framework::Settings::Tests
