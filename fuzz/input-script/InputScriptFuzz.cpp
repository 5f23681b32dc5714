// Input scripts (-script FILE): any text parses into steps in frame order or is refused with a
// ScriptError naming the line, never with another failure or a crash.
// Run: build-fuzz/fuzzers/input-script -max_total_time=60 NEW_DIR fuzz/input-script/corpus

#include "platform/frontend/InputScript.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using Platform::Frontend::InputScript;
using Platform::Frontend::ScriptError;
using Platform::Frontend::ScriptStep;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto script = InputScript::Parse(text, "fuzz");
        std::uint64_t frame = 0;
        for (const auto& step : script.Steps()) {
            if (step.Frame < frame || step.Line < 1 ||
                (step.What == ScriptStep::Action::Drag && !std::isfinite(step.Value))) {
                std::abort();
            }
            frame = step.Frame;
            if (script.StepsAt(step.Frame).empty()) {
                std::abort();
            }
        }
    } catch (const ScriptError&) {
    }
    return 0;
}
