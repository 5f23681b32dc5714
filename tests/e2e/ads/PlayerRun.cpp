/*
 * Runs the player once, headless and with autoplay, in a fresh temporary folder and turns what it
 * left there into a PlayerRun. Play() creates the data folder, lets the caller prepare it, waits
 * for the shell command to end and then reads the log and the analytics lines. Named() and
 * GameLengths() work on the events in file order. The run shares ownership of its folder, so the
 * files last as long as the result.
 */
#include "PlayerRun.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace AdsE2e {

namespace {

// Inside single quotes the shell has no escape, so a quote closes the text, adds an escaped quote
// and opens it again: `it's` becomes `'it'\''s'`.
std::string Quoted(const std::string& text) {
    std::string quoted(1, '\'');
    for (const char c : text) {
        if (c == '\'') {
            quoted.append("'\\''");
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path NewFolder() {
    std::random_device device;
    auto path = std::filesystem::temp_directory_path() /
                ("zimble-ads-e2e-" + std::to_string(device()) + "-" + std::to_string(device()));
    std::filesystem::create_directories(path);
    return path;
}

} // namespace

TempFolder::TempFolder() : path(NewFolder()) {}

TempFolder::~TempFolder() {
    // This overload reports a failed delete without throwing; an exception leaving a destructor
    // would end the program.
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

std::string TempFolder::Document(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
    return "file://" + (path / name).string();
}

std::vector<ProductEvent> PlayerRun::Named(const std::string& name) const {
    std::vector<ProductEvent> found;
    for (const auto& event : Events) {
        if (event.Name == name) {
            found.push_back(event);
        }
    }
    return found;
}

std::vector<double> PlayerRun::GameLengths() const {
    std::vector<double> lengths;
    // Pairs a game screen with the next time-up screen: clocks 10 and 28 give 18. A game without a
    // time-up adds no length, and -1 marks that none is open.
    double started = -1.0;
    for (const auto& event : Events) {
        if (event.Screen == "Base_Game") {
            started = event.Clock;
        } else if (event.Screen == "Base_MenuTimeUp" && started >= 0.0) {
            lengths.push_back(event.Clock - started);
            started = -1.0;
        }
    }
    return lengths;
}

PlayerRun Play(int games, const std::vector<std::string>& extra,
               const std::function<void(const std::filesystem::path&)>& prepare) {
    PlayerRun run;
    run.Folder = std::make_shared<TempFolder>();
    run.Data = run.Folder->Path() / "data";
    std::string command = Quoted(ZIMBLE_PLAYER);
    command.append(" -headless -autoplay -games ").append(std::to_string(games));
    command.append(" -data ").append(Quoted(run.Data.string()));
    for (const auto& word : extra) {
        command.append(" ").append(Quoted(word));
    }
    // Needed before prepare, which may write into it, and before the command, as the shell opens
    // stdout.txt there before the player starts.
    std::filesystem::create_directories(run.Data);
    if (prepare) {
        prepare(run.Data);
    }
    command.append(" > ").append(Quoted((run.Data / "stdout.txt").string())).append(" 2>&1");
    const int status = std::system(command.c_str());
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Log = ReadAll(run.Data / "player.log");
    std::ifstream lines(run.Data / "analytics" / "product.jsonl");
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a line that isn't valid JSON comes back as discarded and is
        // skipped.
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_discarded()) {
            continue;
        }
        ProductEvent event;
        event.Name = json.value("event", "");
        event.Clock = json.value("clock", 0.0);
        if (const auto properties = json.find("properties");
            properties != json.end() && properties->is_object()) {
            event.Screen = properties->value("screen", "");
            event.Error = properties->value("error", "");
        }
        run.Events.push_back(std::move(event));
    }
    return run;
}

} // namespace AdsE2e
