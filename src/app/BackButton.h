#pragma once

#include "app/GameProbe.h"

namespace Tavrin::Zimble::App {

// The phone's back button (Escape, the Back key): it closes what is open on top of the game, the
// newest first (a native dialog, then the interstitial, then the settings popup); on a menu with
// nothing open it leaves the app; in a game with nothing open it does nothing. Main thread.
class BackButton {
public:
    explicit BackButton(Platform::Runtime::Engine& engine) : probe(engine) {}

    // False: the app should quit.
    bool Press();

private:
    GameProbe probe;
};

} // namespace Tavrin::Zimble::App
