#pragma once

#include "platform/engine/Component.h"

namespace Tavrin::Soundboard::Framework::Bootstrap {

// Base of every game's application component. Its creation hook checks for the boot scene and,
// when the game scene was opened alone, reloads from "appbase" (which loads the game again).
class SoundboardApp : public Platform::Runtime::Component {
public:
    static constexpr const char* AppBaseScene = "appbase";

    virtual void StartGame(float secondsToFinish) = 0;
    virtual void FinishGame() = 0;
    // Overrides call this first.
    void OnCreate() override;

private:
    bool IsAppBaseLoaded() const;
};

} // namespace Tavrin::Soundboard::Framework::Bootstrap
