/*
 * Turns the command line into a PlayerOptions value, and supplies the help text, the version text
 * and the default data folder. Parsing runs in passes: help and version first, then stray words,
 * then option names, then the values, with the rules that join several options near the end. A
 * refused line throws UsageError, so a caller gets either a checked set of options or an
 * exception. The name sets used for checking and the lines printed as help are separate tables, so
 * a new option has to be entered in both.
 */
#include "app/PlayerOptions.h"

#include "bootstrap/arguments/Arguments.h"
#include "platform/engine/CharConv.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <set>

namespace Tavrin::Zimble::App {
namespace {

// Names stand here without their dash. One in this set may be followed by a word and must have a
// value, while one in FlagOptions takes none, so moving a name between the sets changes which
// words the stray-word check lets through.
const std::set<std::string> ValueOptions = {"data",       "prefs",      "seed",         "games",
                                            "screenshot", "frames",     "script",       "remote-config",
                                            "ad-fill",    "ad-latency", "cloud-status", "rate-answer"};
const std::set<std::string> FlagOptions = {"headless", "autoplay", "echo-analytics"};

// One line per option and key: the README's tables are these lines.
struct HelpLine {
    const char* Name;
    const char* Meaning;
};

const HelpLine OptionLines[] = {
    {"-help, -h, --help", "print this help on stdout and exit"},
    {"-version", "print the version and exit"},
    {"-data DIR", "where prefs.json, analytics/*.jsonl and player.log go (default: $XDG_DATA_HOME/zimble, "
                  "else ~/.local/share/zimble, else ./zimble-data)"},
    {"-prefs FILE", "the stored preferences file (default: DIR/prefs.json)"},
    {"-headless", "no window, no sound, fixed 60 Hz frames as fast as possible; needs -autoplay or -script"},
    {"-autoplay", "a scripted player taps, holds, mixes and resets in every game, in the window too"},
    {"-seed N", "makes the scripted player and the ad network reproducible (default 1)"},
    {"-games N", "play N games, then exit (default: until the window closes; headless: 3)"},
    {"-script FILE", "timed input for the window, a headless run or the screenshot"},
    {"-screenshot FILE.png", "picture frame N (-frames N, default 1) without a window, then exit"},
    {"-remote-config URL",
     "the remote configuration document: file://, http:// or https:// (default: the bundled one)"},
    {"-ad-fill F", "share of ad requests that get an ad, 0 to 1 (default 1)"},
    {"-ad-latency SECONDS", "game seconds until the ad network answers (default 1)"},
    {"-cloud-status N", "the cloud start-up check answers status N (0 available, 1-7 unavailable)"},
    {"-rate-answer A",
     "with -autoplay: press positive, neutral or negative on a rate-us dialog (default none)"},
    {"-echo-analytics", "print every analytics event on stderr (always on headless)"},
};

const HelpLine KeyLines[] = {
    {"click, tap", "press a button; hold a long sound; drag a slider"},
    {"Escape, Back", "the phone's back button: close the dialog, ad or settings; quit on a menu"},
};

void AppendLines(std::string& text, const char* title, const HelpLine* begin, const HelpLine* end) {
    text += title;
    for (const HelpLine* line = begin; line != end; ++line) {
        std::string name = std::string("  ") + line->Name;
        // Pads the name so that the meanings line up at column 24: "  -seed N" has 9 characters
        // and is filled up to 24. A name of 30 would get 32, so at least two blanks always follow
        // it.
        name.resize(std::max<std::size_t>(name.size() + 2, 24), ' ');
        text += name + line->Meaning + "\n";
    }
}

// The number must fill the whole text: from_chars skips no blanks and takes no plus sign, so
// "12x", " 12" and "+12" are refused. A number too big for long long comes back as an error, and
// both min and max are themselves allowed.
long long ParseWhole(const std::string& name, const std::string& text, long long min, long long max) {
    long long value = 0;
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || ptr != text.data() + text.size() || value < min ||
        value > max) {
        throw UsageError("-" + name + " needs a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not '" + text + "'");
    }
    return value;
}

// The range argument is only the wording for the message; min and max do the checking, so the two
// must be changed together.
double ParseDecimal(const std::string& name, const std::string& text, double min, double max,
                    const char* range) {
    // from_chars reads the same text on every locale; "nan" and "inf" fail the range test.
    double value = 0.0;
    const auto [ptr, error] = Platform::Runtime::FromChars(text.data(), text.data() + text.size(), value);
    // The range test is written as a negation because every comparison with a NaN is false;
    // testing for value < min or value > max would let it through.
    if (text.empty() || error != std::errc() || ptr != text.data() + text.size() ||
        !(value >= min && value <= max)) {
        throw UsageError("-" + name + " needs a number from " + range + ", not '" + text + "'");
    }
    return value;
}

} // namespace

PlayerOptions ParsePlayerOptions(const std::vector<std::string>& commandLine) {
    PlayerOptions options;
    // Help returns on sight while version only sets a flag, so "-version -help" is still a help
    // request. These words count even where the value of another option would stand, as in "-data
    // -help".
    for (std::size_t i = 1; i < commandLine.size(); ++i) {
        const std::string& word = commandLine[i];
        if (word == "-help" || word == "-h" || word == "--help") {
            options.Help = true;
            return options;
        }
        if (word == "-version" || word == "--version") {
            options.Version = true;
        }
    }
    // The rest of the line goes unchecked, and the other fields keep their defaults.
    if (options.Version) {
        return options;
    }

    // Words that are neither an option nor the value of one are mistakes, not something to ignore.
    for (std::size_t i = 1; i < commandLine.size(); ++i) {
        const std::string& word = commandLine[i];
        if (!word.empty() && word.front() == '-') {
            continue;
        }
        const std::string& previous = commandLine[i - 1];
        // The test on i keeps the program name from passing as an option. In "-seed 7 8" the 7
        // follows a value option and is accepted, but the 8 follows the 7 and is refused, as is a
        // word after a flag such as "-headless 7".
        const bool isValue = i > 1 && !previous.empty() && previous.front() == '-' &&
                             ValueOptions.contains(previous.substr(1));
        if (!isValue) {
            throw UsageError("unexpected argument '" + word + "'");
        }
    }

    // Called on the spot, so the result can be const while a repeated option is turned into
    // UsageError, the type PlayerMain() catches around the parsing.
    const auto arguments = [&] {
        try {
            return Base::Utils::Arguments(commandLine);
        } catch (const Base::Utils::DuplicateArgumentException& e) {
            throw UsageError(e.what());
        }
    }();

    for (const auto& name : arguments.Names()) {
        if (FlagOptions.contains(name)) {
            continue; // a value after a flag was already refused above
        }
        if (!ValueOptions.contains(name)) {
            throw UsageError("unknown option -" + name);
        }
        // A missing value and an empty one look the same here and are both refused. Past this loop
        // an empty string from GetString() can therefore be read as "not given".
        if (arguments.GetString(name, "").empty()) {
            throw UsageError("-" + name + " needs a value");
        }
    }

    options.DataDir = arguments.GetString("data", "");
    if (options.DataDir.empty()) {
        options.DataDir = DefaultDataDir();
    }
    options.PrefsFile = arguments.GetString("prefs", "");
    options.Headless = arguments.GetBool("headless");
    options.Autoplay = arguments.GetBool("autoplay");
    // GetBool() serves as the test for whether the option was given at all; without it the default
    // from PlayerOptions stays. The upper limit is the largest 32-bit unsigned number, so the cast
    // loses nothing.
    if (arguments.GetBool("seed")) {
        options.Seed =
            static_cast<std::uint32_t>(ParseWhole("seed", arguments.GetString("seed", ""), 0, 4294967295LL));
    }
    if (arguments.GetBool("games")) {
        // The lower limit is 1 because 0 inside the program means no limit; "-games 0" is an error
        // and not a request to play on.
        options.Games = static_cast<int>(ParseWhole("games", arguments.GetString("games", ""), 1, 100000));
    }
    options.RemoteConfig = arguments.GetString("remote-config", "");
    if (arguments.GetBool("remote-config") && options.RemoteConfig.rfind("file://", 0) != 0 &&
        options.RemoteConfig.rfind("http://", 0) != 0 && options.RemoteConfig.rfind("https://", 0) != 0) {
        throw UsageError("-remote-config needs a file://, http:// or https:// address, not '" +
                         options.RemoteConfig + "'");
    }
    if (arguments.GetBool("ad-fill")) {
        options.AdFill = ParseDecimal("ad-fill", arguments.GetString("ad-fill", ""), 0.0, 1.0, "0 to 1");
    }
    if (arguments.GetBool("ad-latency")) {
        options.AdLatency =
            ParseDecimal("ad-latency", arguments.GetString("ad-latency", ""), 0.0, 3600.0, "0 to 3600");
    }
    if (arguments.GetBool("cloud-status")) {
        options.CloudStatus =
            static_cast<int>(ParseWhole("cloud-status", arguments.GetString("cloud-status", ""), 0, 7));
    }
    if (arguments.GetBool("rate-answer")) {
        options.RateAnswer = arguments.GetString("rate-answer", "");
        // Checked here because PlayerMain() falls back to None for a word that ParseRateAnswer()
        // does not know, and a typing mistake would then pass unnoticed.
        if (options.RateAnswer != "positive" && options.RateAnswer != "neutral" &&
            options.RateAnswer != "negative" && options.RateAnswer != "none") {
            throw UsageError("-rate-answer needs positive, neutral, negative or none, not '" +
                             options.RateAnswer + "'");
        }
    }
    options.Screenshot = arguments.GetString("screenshot", "");
    options.Script = arguments.GetString("script", "");
    if (arguments.GetBool("frames")) {
        options.Frames =
            static_cast<int>(ParseWhole("frames", arguments.GetString("frames", ""), 1, 1000000));
    }
    options.EchoAnalytics = arguments.GetBool("echo-analytics");
    // Asks whether the option was given, not what it holds, so "-rate-answer none" without
    // -autoplay is refused too.
    if (arguments.GetBool("rate-answer") && !options.Autoplay) {
        throw UsageError("-rate-answer is how the scripted player answers: add -autoplay");
    }
    // With -screenshot this block is skipped, so -headless then neither demands a player nor sets
    // a number of games or the echo.
    if (options.Headless && options.Screenshot.empty()) {
        if (!options.Autoplay && options.Script.empty()) {
            throw UsageError("-headless has nobody to play: add -autoplay or -script FILE");
        }
        // Still 0 only when -games was absent, since a given 0 has been refused above.
        if (options.Games == 0) {
            options.Games = DefaultHeadlessGames;
        }
        options.EchoAnalytics = true;
    }
    return options;
}

std::string UsageText(const std::string& program) {
    std::string text =
        "usage: " + program +
        " [option...]\n"
        "Plays Zimble in a window; -headless plays without one, -screenshot draws one frame.\n";
    AppendLines(text, "options:\n", std::begin(OptionLines), std::end(OptionLines));
    AppendLines(text, "keys in the window:\n", std::begin(KeyLines), std::end(KeyLines));
    return text;
}

std::string VersionText(const std::string& program, const std::string& target) {
    return program + " " + ZIMBLE_VERSION + " (" + target + " build, on an emulated device)\n";
}

std::string DefaultDataDir() {
    // Looking for a leading slash rules out an empty value and a relative one in a single test;
    // the search then goes on to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        return std::string(xdg) + "/zimble";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.local/share/zimble";
    }
    // PlayerMain() compares DataDir with this same constant to decide on its warning, so it must
    // be returned unchanged.
    return WorkingFolderDataDir;
}

} // namespace Tavrin::Zimble::App
