/*
 * Gives the bootstrap tests a fresh engine over a temporary assets folder, plus helpers that write
 * the settings asset, step frames and query scenes. A test normally writes its settings with
 * WriteConfig, loads a scene or calls a lookup, and reads the outcome from the engine or the
 * captured log.
 */
#pragma once

#include "bootstrap/BootstrapTypes.h"
#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace BootstrapTest {

using TempDir = TestSupport::TempDir;

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns. Existing content is replaced.
    std::ofstream(path) << text;
}

// Builds the JSON of a settings reference. An empty scene name leaves that whole settings object
// out, not just its scene. Names are inserted without escaping, so they must not contain quotes or
// backslashes.
inline std::string ConfigReference(const std::string& type, const std::string& appBaseScene,
                                   const std::string& soundboardScene) {
    std::string fields;
    if (!appBaseScene.empty()) {
        fields += R"("AppBaseConfig": {"type": "AppBaseConfig", "fields": {"SceneToLoad": ")" + appBaseScene +
                  R"(", "ProductAnalyticsApiKey": "test-key"}})";
    }
    if (!soundboardScene.empty()) {
        fields += std::string(fields.empty() ? "" : ", ") +
                  R"("SoundboardConfig": {"type": "SoundboardConfig", "fields": {"SceneToLoad": ")" +
                  soundboardScene + R"("}})";
    }
    return R"({"type": ")" + type + R"(", "fields": {)" + fields + "}}";
}

// An engine over a temp assets folder, with the bootstrap types registered and the log captured.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() : capture(false) { NewEngine(); }

    // Ends the engine (with all it kept) and starts a new one, the bootstrap types registered again.
    void NewEngine() {
        // Destroys the old engine before the new one is constructed; assigning alone would let
        // both exist for a moment.
        engine.reset();
        engine = std::make_unique<Platform::Runtime::Engine>();
        engine->SetAssetsRoot(assets.Path());
        Tavrin::Base::Framework::Bootstrap::RegisterBootstrapTypes(
            Platform::Runtime::ComponentRegistry::Global(), Platform::Runtime::AssetRegistry::Global());
    }

    void WriteConfig(const std::string& json) {
        WriteFile(assets.Path() / "Resources" / "configReference.json", json);
    }

    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine->Step(1.0 / 60.0);
        }
    }

    bool IsLoaded(const std::string& scene) { return engine->Scenes().GetSceneByName(scene) != nullptr; }

    // Members are destroyed in reverse order: the engine goes first, while the log capture and the
    // assets folder still exist.
    TempDir assets;
    Platform::Runtime::ScopedLogCapture capture;
    std::unique_ptr<Platform::Runtime::Engine> engine;
};

} // namespace BootstrapTest
