#pragma once

#include "app/GameProbe.h"
#include "platform/engine/Engine.h"

#include <memory>
#include <optional>
#include <string>

namespace Tavrin::Zimble::App {

// Tells a failed start-up from a slow one, headless and in a window alike: a set-up failure is
// logged as an "[ERROR] ..." error and stops the start-up chain, so nothing would ever come to wait
// for; and a start menu that has not shown after the time limit of game time never will.
class StartupWatch {
public:
    static constexpr double DefaultTimeoutSeconds = 30.0;

    explicit StartupWatch(Platform::Runtime::Engine& engine, double timeoutSeconds = DefaultTimeoutSeconds);
    ~StartupWatch();
    StartupWatch(const StartupWatch&) = delete;
    StartupWatch& operator=(const StartupWatch&) = delete;

    // Asked after each frame: the reason once start-up has failed (printed after "Start-up failed: "),
    // empty while it is still loading and from the first screen on.
    std::optional<std::string> Failure();
    bool Booted() const { return booted; }

private:
    struct ErrorSink;

    Platform::Runtime::Engine& engine;
    double timeoutSeconds;
    GameProbe probe;
    std::shared_ptr<ErrorSink> errors;
    bool booted = false;
};

} // namespace Tavrin::Zimble::App
