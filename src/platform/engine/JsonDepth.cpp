/*
 * Scans text once, tracking bracket depth and whether it is inside a string.
 */
#include "platform/engine/JsonDepth.h"

namespace Platform::Runtime {

bool IsWithinJsonDepth(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Counts first, then compares: level 64 passes, level 65 fails.
            if (++depth > MaxJsonDepth) {
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closers must not wrap the unsigned depth.
            --depth;
        }
    }
    return true;
}

std::string JsonDepthProblem() {
    return "nested deeper than " + std::to_string(MaxJsonDepth) + " levels";
}

} // namespace Platform::Runtime
