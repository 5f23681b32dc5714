/*
 * Compares the names of the loaded scenes with the boot scene's when the component is created, and
 * loads that scene if none matches.
 */
#include "bootstrap/SoundboardApp.h"

#include "platform/engine/Engine.h"

#include <string_view>

namespace Tavrin::Soundboard::Framework::Bootstrap {

void SoundboardApp::OnCreate() {
    if (!IsAppBaseLoaded()) {
        // Single mode replaces the loaded scenes, this object's own included.
        Object().GetEngine().Scenes().LoadScene(AppBaseScene, Platform::Runtime::LoadSceneMode::Single);
    }
}

bool SoundboardApp::IsAppBaseLoaded() const {
    auto& scenes = Object().GetEngine().Scenes();
    for (int i = 0; i < scenes.SceneCount(); ++i) {
        if (scenes.GetSceneAt(i).Name() == std::string_view(AppBaseScene)) {
            return true;
        }
    }
    return false;
}

} // namespace Tavrin::Soundboard::Framework::Bootstrap
