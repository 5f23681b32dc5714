#pragma once

#include "platform/draw/Overlay.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Platform::Runtime {
class Engine;
}

namespace Tavrin::Zimble::App {

// On the emulated Android device (Application::Platform() is Android): starts the device with the
// popup plugin stand-in. On every target: registers the answer receivers and connects the game's
// session count and rate-us calls (off Android the bridge then warns and no dialog comes). Each
// call starts afresh, as a new app process would: the next use counts one session.
void ConnectNativePopups(Platform::Runtime::Engine& engine);

// The plugin's open dialogs, for the front end: button i presses answer i.
std::shared_ptr<Platform::Draw::OverlaySource> MakePopupOverlaySource();

// Which button of a rate-us dialog a scripted player presses.
enum class RateAnswer { None, Positive, Neutral, Negative };
// "positive", "neutral", "negative", "none"; nullopt for anything else.
std::optional<RateAnswer> ParseRateAnswer(const std::string& text);

// Presses the chosen button of each rate-us dialog once it has been up for `delaySeconds` of game
// time; with None it leaves them up. Main thread, once per frame.
class RateDialogAnswerer {
public:
    RateDialogAnswerer(RateAnswer answer, double delaySeconds) : answer(answer), delaySeconds(delaySeconds) {}

    // Returns the button text pressed in this frame, if any.
    std::optional<std::string> Update(double now);
    // Whether a dialog is up or on its way up or its answer is on its way to the game (waits for
    // the device's UI thread).
    bool DialogPending(double now) const;

private:
    RateAnswer answer;
    double delaySeconds;
    std::uint64_t watched = 0;
    double since = 0.0;
    double answeredUntil = 0.0;
};

} // namespace Tavrin::Zimble::App
