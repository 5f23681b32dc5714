#pragma once

#include "app/AutoplayScript.h"
#include "app/GameProbe.h"
#include "app/PlayerRuntime.h"
#include "app/PopupsWiring.h"
#include "app/StartupWatch.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tavrin::Zimble::App {

struct DriverOptions {
    bool Autoplay = false;
    std::uint32_t Seed = 1;
    // 0: keep playing.
    int Games = 0;
    double FrameSeconds = 1.0 / 60.0;
    // Seconds of game time on a menu before Play is pressed.
    double MenuPause = 1.0;
    // The start menu must show within this much game time.
    double BootTimeoutSeconds = 30.0;
    // Before the first Play: while this answers false (at most 15 s of wall time), zero-length
    // frames run so that outside work (the remote document fetch) lands without moving the clock.
    // Empty: no wait.
    std::function<bool()> StartGate;
    // With Autoplay: the button pressed on a rate-us dialog this long after it appears; None leaves
    // it up. With Games, the player exits only once no answered dialog is still open.
    RateAnswer RateUsAnswer = RateAnswer::None;
    double RateAnswerDelaySeconds = 1.5;
    // Presses Play on the menus (someone else plays: a -script, or a person in a window, does not).
    bool PressPlay = true;
    // What the first line calls this run ("headless", "window").
    std::string Mode = "headless";
};

// Plays the game as the scripted player: presses Play on every menu, plays the autoplay script in
// every game, and prints what a person would want to see. Run() steps the engine itself at fixed
// frame steps as fast as the machine allows; a window calls AfterStep() after each of its frames.
class HeadlessDriver {
public:
    HeadlessDriver(PlayerRuntime& runtime, DriverOptions options, std::ostream& out);
    ~HeadlessDriver();

    // Boots from "appbase" and plays; 0 after the requested games, 1 when start-up fails (the
    // failure is printed).
    int Run();

    // For a loop that steps the engine itself: Begin() once before booting, AfterStep() after
    // every step. AfterStep answers the exit code once the run is over.
    void Begin();
    std::optional<int> AfterStep();
    // "Played N games; analytics in DIR".
    void PrintEnd();

    int GamesFinished() const { return gamesFinished; }

private:
    void OnScreen(Screen screen);
    void PlayScript();
    void PrintSummary();
    void HoldForStartGate();

    PlayerRuntime& runtime;
    DriverOptions options;
    std::ostream& out;
    GameProbe probe;
    StartupWatch startup;
    Screen screen = Screen::Loading;
    double screenSince = 0.0;
    int gamesStarted = 0;
    int gamesFinished = 0;
    std::vector<ScriptedAction> script;
    std::size_t nextAction = 0;
    RateDialogAnswerer rateAnswerer;
};

} // namespace Tavrin::Zimble::App
