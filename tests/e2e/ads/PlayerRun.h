#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AdsE2e {

struct ProductEvent {
    std::string Name;
    double Clock = 0.0;
    std::string Screen; // current_screen events
    std::string Error;  // failed loads
};

class TempFolder;

// One run of the player in a fresh data folder.
struct PlayerRun {
    std::shared_ptr<TempFolder> Folder;
    int ExitCode = -1;
    std::filesystem::path Data;
    std::vector<ProductEvent> Events;
    std::string Log;

    std::vector<ProductEvent> Named(const std::string& name) const;
    // Seconds from each "Base_Game" screen to the "Base_MenuTimeUp" screen after it.
    std::vector<double> GameLengths() const;
    bool LogHas(const std::string& line) const { return Log.find(line) != std::string::npos; }
};

// Runs `zimble -headless -autoplay -games N -data DIR <extra>`; `prepare` may put files into DIR first.
PlayerRun Play(int games, const std::vector<std::string>& extra = {},
               const std::function<void(const std::filesystem::path& data)>& prepare = {});

// A folder that is removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path; }
    // Writes the file and returns its file:// address.
    std::string Document(const std::string& name, const std::string& text) const;

private:
    std::filesystem::path path;
};

} // namespace AdsE2e
