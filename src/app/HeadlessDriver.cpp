/*
 * Plays the game without a person: it watches which screen is showing and reacts by tapping Play,
 * running a timed script or ending the run. Run() and an outside frame loop share one path,
 * because the work done per frame sits in AfterStep(). That method compares the probed screen with
 * the stored one; a change goes through OnScreen(), which counts games and prepares the script,
 * and the stored screen then decides what is done. Game timing comes from the engine clock,
 * measured from screenSince, while HoldForStartGate() alone waits on wall time. The summary of a
 * game is taken from the last analytics line kept in memory.
 */
#include "app/HeadlessDriver.h"

#include "platform/engine/JsonDepth.h"
#include "platform/engine/Log.h"
#include "platform/sdk/ProductAnalytics.h"
#include "soundboard/GameLength.h"

#include <chrono>
#include <cstdio>
#include <iomanip>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <thread>

namespace Tavrin::Zimble::App {

namespace Runtime = Platform::Runtime;

namespace {

std::string Seconds(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << value << " s";
    return text.str();
}

constexpr std::string_view EndOfGameEvent = "Soundboard_EndOfGame";

// The last line of that event this run logged, parsed; null when there is none.
nlohmann::json LastEvent(std::string_view event) {
    const auto line = Platform::Sdk::ProductAnalytics::GetInstance()->LastLine(event);
    // The depth test comes before the parse, so a line nested too deeply is never parsed and
    // counts as no event, like a missing one.
    if (!line || !Runtime::IsWithinJsonDepth(*line)) {
        return {};
    }
    // With exceptions switched off, malformed text comes back as a discarded value. That and any
    // value other than an object become null, so PrintSummary() needs only one test.
    auto parsed = nlohmann::json::parse(*line, nullptr, false);
    return !parsed.is_discarded() && parsed.is_object() ? parsed : nlohmann::json();
}

} // namespace

// The later initialisers still read the options parameter, which is why it is copied and not moved
// into the member. Without Autoplay the answerer is given None, whatever RateUsAnswer says.
HeadlessDriver::HeadlessDriver(PlayerRuntime& runtime, DriverOptions options, std::ostream& out)
    : runtime(runtime), options(options), out(out), probe(runtime.Engine()),
      startup(runtime.Engine(), options.BootTimeoutSeconds),
      rateAnswerer(options.Autoplay ? options.RateUsAnswer : RateAnswer::None,
                   options.RateAnswerDelaySeconds) {
    // Kept in memory as it is logged: the analytics file is never read back.
    Platform::Sdk::ProductAnalytics::GetInstance()->KeepLastLine(std::string(EndOfGameEvent));
}

HeadlessDriver::~HeadlessDriver() = default;

// The closing line is printed only for code 0, since a failing run has already printed its reason.
// With Games at 0 no success code ever comes, so only a failure ends the loop.
int HeadlessDriver::Run() {
    Begin();
    runtime.Boot();
    for (;;) {
        runtime.Engine().Step(options.FrameSeconds);
        if (const auto code = AfterStep()) {
            if (*code == 0) {
                PrintEnd();
            }
            return *code;
        }
    }
}

void HeadlessDriver::Begin() {
    out << "Zimble: booting from \"" << PlayerRuntime::BootScene << "\" (" << options.Mode
        << (options.Autoplay ? ", autoplay seed " + std::to_string(options.Seed) : std::string()) << ")\n"
        << std::flush;
}

void HeadlessDriver::PrintEnd() {
    out << "Played " << gamesFinished << (gamesFinished == 1 ? " game" : " games");
    // Only where the events were written: a folder that could not be written holds none of them.
    if (Platform::Sdk::ProductAnalytics::GetInstance()->IsWriting()) {
        out << "; analytics in " << runtime.AnalyticsDir().string() << "\n";
    } else {
        out << "; analytics not kept (" << runtime.AnalyticsDir().string() << " cannot be written)\n";
    }
    out << std::flush;
}

std::optional<int> HeadlessDriver::AfterStep() {
    auto& engine = runtime.Engine();
    // With Games at 3 this turns true when the third times-up screen has been counted; with 0 it
    // stays false.
    const auto played = [this] { return options.Games != 0 && gamesFinished >= options.Games; };
    const double now = engine.Clock().Time();
    if (const auto pressed = rateAnswerer.Update(now)) {
        out << "[" << Seconds(now) << "] Rate-us dialog: tap \"" << *pressed << "\"\n" << std::flush;
    }

    if (const auto failure = startup.Failure()) {
        out << "Start-up failed: " << *failure << "\n" << std::flush;
        return 1;
    }

    const Screen current = probe.Current();
    // Only a change of screen gets in here, so a screen that stays up for many frames is counted
    // once. The start time is set before the switch because PlayScript() measures from it in this
    // same frame.
    if (current != screen) {
        screen = current;
        screenSince = now;
        OnScreen(current);
    }

    switch (screen) {
    case Screen::StartMenu:
    case Screen::TimesUp:
        // Done playing, only waiting for a dialog's answer: no further game.
        if (options.PressPlay && !played() && now - screenSince >= options.MenuPause) {
            if (screen == Screen::StartMenu) {
                HoldForStartGate();
            }
            out << "  tap Play\n";
            if (!probe.Click("StartButton")) {
                out << "Play does not take the tap\n" << std::flush;
                return 1;
            }
            // Restarting the timer spaces the taps: if the menu is still up, the next tap comes a
            // full MenuPause later and not on the next frame.
            screenSince = now;
        }
        break;
    case Screen::Game:
        PlayScript();
        break;
    case Screen::Loading:
        break;
    }
    // Tested after the switch, so the frame that brings the last times-up screen can already end
    // the run when no dialog is pending.
    if (played() && !rateAnswerer.DialogPending(engine.Clock().Time())) {
        return 0;
    }
    return std::nullopt;
}

void HeadlessDriver::HoldForStartGate() {
    // The fixed-step clock runs far ahead of wall time; frames of zero length let wall-time work
    // arrive while the game clock, and so every recorded time, stays the same run to run.
    if (!options.StartGate) {
        return;
    }
    // The steady clock ignores changes of the system time. After 15 s the tap goes ahead even if
    // the gate still answers false.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!options.StartGate() && std::chrono::steady_clock::now() < giveUp) {
        runtime.Engine().Step(0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void HeadlessDriver::OnScreen(Screen current) {
    const double now = runtime.Engine().Clock().Time();
    switch (current) {
    case Screen::Loading:
        break;
    case Screen::StartMenu:
        out << "[" << Seconds(now) << "] Screen: start menu\n";
        break;
    case Screen::Game: {
        ++gamesStarted;
        const float length = Soundboard::Framework::Navigation::CurrentGameLength();
        out << "[" << Seconds(now) << "] Screen: game " << gamesStarted << " (" << Seconds(length) << ")\n";
        // Cleared even without Autoplay, so no action left from the last game can run in this one.
        script.clear();
        nextAction = 0;
        if (options.Autoplay) {
            script = MakeAutoplayScript(GameSceneControls(), options.Seed, gamesStarted, length);
        }
        break;
    }
    case Screen::TimesUp:
        ++gamesFinished;
        // A held sound is let go when the game ends under the finger.
        for (; nextAction < script.size(); ++nextAction) {
            if (script[nextAction].What == ScriptedAction::Kind::Release) {
                probe.Release(script[nextAction].Target);
            }
        }
        out << "[" << Seconds(now) << "] Screen: times up\n";
        PrintSummary();
        break;
    }
    out << std::flush;
}

void HeadlessDriver::PlayScript() {
    const double elapsed = runtime.Engine().Clock().Time() - screenSince;
    // Each action that has come due runs in this frame, in script order. The loop stops at the
    // first one still in the future, so the script must be sorted by AtSeconds, or a due action
    // would wait behind a later one.
    while (nextAction < script.size() && script[nextAction].AtSeconds <= elapsed) {
        // The index moves on before the action is tried, so one that is not taken is reported and
        // not repeated.
        const auto& action = script[nextAction++];
        bool done = false;
        switch (action.What) {
        case ScriptedAction::Kind::Click:
            done = probe.Click(action.Target);
            break;
        case ScriptedAction::Kind::Press:
            done = probe.Press(action.Target);
            break;
        case ScriptedAction::Kind::Release:
            done = probe.Release(action.Target);
            break;
        case ScriptedAction::Kind::Slide:
            done = probe.Slide(action.Target, action.Value);
            break;
        }
        out << "  [+" << Seconds(elapsed) << "] " << KindName(action.What) << " " << action.Target;
        if (action.What == ScriptedAction::Kind::Slide) {
            // Read back after the move, so the line shows what the slider now holds; the requested
            // value is printed when it cannot be read.
            const auto value = probe.SliderValue(action.Target);
            out << " to " << std::fixed << std::setprecision(2) << value.value_or(action.Value);
        }
        out << (done ? "" : " (not taken)") << "\n";
    }
}

void HeadlessDriver::PrintSummary() {
    const auto event = LastEvent(EndOfGameEvent);
    if (event.is_null()) {
        out << "  (no end-of-game summary recorded)\n";
        return;
    }
    struct Row {
        long long count = 0;
        double volume = 0.0;
        double pitch = 0.0;
    };
    // Keys are "sound_<id>_count" / "_avg_volume" / "_avg_pitch" (and the same with "music_").
    std::map<std::string, Row> rows;
    // value() returns a copy that this reference keeps alive through the loop. An event without
    // properties gives an empty object and so 0 clips.
    const auto& properties = event.value("properties", nlohmann::json::object());
    for (const auto& [key, value] : properties.items()) {
        for (const char* suffix : {"_count", "_avg_volume", "_avg_pitch"}) {
            const std::string s(suffix);
            // Cutting off the suffix leaves the row's key: "sound_7_count" has 13 characters, less
            // 6 gives "sound_7", the same row that "sound_7_avg_volume" fills. The strict size
            // test keeps a bare "_count" from making a row without a name.
            if (key.size() > s.size() && key.compare(key.size() - s.size(), s.size(), s) == 0 &&
                value.is_number()) {
                auto& row = rows[key.substr(0, key.size() - s.size())];
                if (s == "_count") {
                    row.count = value.get<long long>();
                } else if (s == "_avg_volume") {
                    row.volume = value.get<double>();
                } else {
                    row.pitch = value.get<double>();
                }
                break;
            }
        }
    }
    out << "  Soundboard_EndOfGame: " << rows.size() << (rows.size() == 1 ? " clip" : " clips") << "\n";
    for (const auto& [id, row] : rows) {
        char line[160];
        std::snprintf(line, sizeof line, "    %-22s x%-3lld volume %.2f  pitch %.2f\n", id.c_str(), row.count,
                      row.volume, row.pitch);
        out << line;
    }
}

} // namespace Tavrin::Zimble::App
