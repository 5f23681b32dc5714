#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tavrin::Zimble::App {

// A command line the player cannot run with; main prints it with the usage text and exits 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PlayerOptions {
    // -help, -h, --help: print the usage on stdout and exit 0; -version: print the version.
    bool Help = false;
    bool Version = false;
    std::string DataDir;   // prefs.json, analytics/*.jsonl and player.log go here
    std::string PrefsFile; // empty: DataDir/prefs.json
    bool Headless = false;
    bool Autoplay = false;
    std::uint32_t Seed = 1;
    int Games = 0;          // 0: keep playing until the window closes (headless: DefaultHeadlessGames)
    std::string Screenshot; // -screenshot FILE.png: picture frame `Frames` without a window, then exit
    int Frames = 1;
    std::string Script;             // -script FILE: timed input for the window or the screenshot
    std::string RemoteConfig;       // -remote-config URL: the remote document (file://, http://, https://)
    double AdFill = 1.0;            // -ad-fill F: share of ad requests that fill, 0 to 1
    double AdLatency = 1.0;         // -ad-latency SECONDS: game seconds until the ad network answers
    std::optional<int> CloudStatus; // -cloud-status N: the cloud check answers this status (1..7 unavailable)
    std::string RateAnswer = "none"; // -rate-answer positive|neutral|negative|none: autoplay's rate-us button
    bool EchoAnalytics = false; // -echo-analytics: every analytics event on stderr too (headless: always)
};

// A headless run has nobody to close it: without -games it stops after this many.
inline constexpr int DefaultHeadlessGames = 3;

// Reads the player's own options (argv[0] first). Throws UsageError for unknown, repeated or
// malformed options, for stray words and for runs nobody would play (-headless without -autoplay
// or -script). A help or version request wins over everything else on the line.
PlayerOptions ParsePlayerOptions(const std::vector<std::string>& commandLine);

std::string UsageText(const std::string& program);

// "zimble 0.1.0 (Android build, on an emulated device)".
std::string VersionText(const std::string& program, const std::string& target);

// $XDG_DATA_HOME/zimble when that is an absolute path (a relative one is ignored, as the XDG rules
// say), else $HOME/.local/share/zimble, else WorkingFolderDataDir (the player then says so).
inline constexpr const char* WorkingFolderDataDir = "zimble-data";
std::string DefaultDataDir();

} // namespace Tavrin::Zimble::App
