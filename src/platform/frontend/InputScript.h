#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Frontend {

// Timed input for screenshots, demos and tests (`-script FILE`). One step per line:
//   <frame> click <name>          press and release on the object (or an overlay button's label)
//   <frame> press <name>          pointer down on it, held...
//   <frame> release <name>        ...until released (wherever the pointer is then)
//   <frame> drag <slider> <t>     grab the slider's knob and move it to t (0 = min end, 1 = max end)
//   <frame> focus on|off          window focus gained / lost
//   <frame> pause on|off          window minimised / restored
// Frames count from 1 (the first frame stepped). Names with spaces go in double quotes. `#` starts
// a comment. Steps run in frame order, lines of one frame in file order.
struct ScriptStep {
    enum class Action { Click, Press, Release, Drag, Focus, Pause };

    std::uint64_t Frame = 0;
    Action What = Action::Click;
    std::string Target; // object name or overlay button label
    float Value = 0.0f; // drag position
    bool Flag = false;  // focus / pause state
    int Line = 0;
};

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InputScript {
public:
    // Throws ScriptError naming the source and the line of the first bad step.
    static InputScript Parse(std::string_view text, const std::string& sourceName = "script");
    static InputScript Load(const std::filesystem::path& path);
    // A script made by code (a scripted player); the steps are put in frame order.
    static InputScript FromSteps(std::vector<ScriptStep> steps);

    const std::vector<ScriptStep>& Steps() const { return steps; }
    // The steps of one frame, in order.
    std::vector<ScriptStep> StepsAt(std::uint64_t frame) const;
    std::uint64_t LastFrame() const { return steps.empty() ? 0 : steps.back().Frame; }

private:
    std::vector<ScriptStep> steps;
};

} // namespace Platform::Frontend
