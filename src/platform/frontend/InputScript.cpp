/*
 * Reads timed input steps from text, a file or code and hands them out frame by frame. Parse cuts
 * the text into lines, Words cuts each line into words, and each non-blank line becomes one
 * checked ScriptStep; the first bad line throws, so no partial script is returned. Parse and
 * FromSteps both finish with a stable sort by frame. StepsAt depends on that order for its binary
 * search, and LastFrame for taking the last element.
 */
#include "platform/frontend/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace Platform::Frontend {

namespace {

// Splits a line into words; "double quoted" words may hold spaces, # ends the line.
std::vector<std::string> Words(std::string_view line, bool& unterminated) {
    // Quotes and # have their meaning only at the start of a word: a#b is one word, and a quote
    // inside a bare word stays part of it. An empty pair of quotes gives an empty word, which
    // still counts as a word.
    std::vector<std::string> words;
    std::size_t i = 0;
    unterminated = false;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                // The words found so far are returned too, but the flag tells the caller to reject
                // the line.
                unterminated = true;
                return words;
            }
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') {
                ++end;
            }
            words.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

// Leaves value untouched when the word is none of the accepted spellings, which are
// case-sensitive.
bool OnOff(const std::string& word, bool& value) {
    if (word == "on" || word == "true" || word == "1") {
        value = true;
        return true;
    }
    if (word == "off" || word == "false" || word == "0") {
        value = false;
        return true;
    }
    return false;
}

} // namespace

InputScript InputScript::Parse(std::string_view text, const std::string& sourceName) {
    InputScript script;
    int lineNumber = 0;
    std::size_t start = 0;
    // The "<=" lets empty text, or text ending in a newline, yield one last empty line, which is
    // skipped. The loop ends because the last line sets start to size + 1.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Blank and comment lines are counted as well, so the number in an error matches the
        // source.
        ++lineNumber;
        auto fail = [&](const std::string& why) {
            throw ScriptError(sourceName + ":" + std::to_string(lineNumber) + ": " + why);
        };
        bool unterminated = false;
        const auto words = Words(line, unterminated);
        if (unterminated) {
            fail("unterminated quote");
        }
        if (words.empty()) {
            continue;
        }
        ScriptStep step;
        step.Line = lineNumber;
        const auto& frameWord = words[0];
        const auto [rest, error] =
            std::from_chars(frameWord.data(), frameWord.data() + frameWord.size(), step.Frame);
        // The whole word must be a number: "12x" stops early at x, "-1" is no unsigned number, and
        // a value too large for 64 bits reports an error. Frame 0 is refused because frames count
        // from 1.
        if (error != std::errc() || rest != frameWord.data() + frameWord.size() || step.Frame == 0) {
            fail("a step starts with a frame number from 1, not \"" + frameWord + "\"");
        }
        if (words.size() < 3) {
            fail("a step needs an action and its target");
        }
        const auto& action = words[1];
        step.Target = words[2];
        // Number of words the step may have, counting frame and action; drag raises it to 4.
        // Anything beyond it is reported below.
        std::size_t expected = 3;
        if (action == "click") {
            step.What = ScriptStep::Action::Click;
        } else if (action == "press") {
            step.What = ScriptStep::Action::Press;
        } else if (action == "release") {
            step.What = ScriptStep::Action::Release;
        } else if (action == "drag") {
            step.What = ScriptStep::Action::Drag;
            expected = 4;
            if (words.size() < 4) {
                fail("drag needs a slider and a position from 0 to 1");
            }
            std::istringstream in(words[3]);
            // The classic locale keeps "0.5" readable even where the global locale writes decimals
            // with a comma.
            in.imbue(std::locale::classic());
            in >> step.Value;
            // The end-of-input test rejects trailing characters: "0.5x" reads 0.5 but stops before
            // the x. Both ends, 0 and 1, are allowed.
            if (!in || !in.eof() || !std::isfinite(step.Value) || step.Value < 0.0f || step.Value > 1.0f) {
                fail("drag position must be a number from 0 to 1, not \"" + words[3] + "\"");
            }
        } else if (action == "focus" || action == "pause") {
            step.What = action == "focus" ? ScriptStep::Action::Focus : ScriptStep::Action::Pause;
            // For focus and pause the third word is the state, not an object name, so it moves to
            // Flag and Target is emptied.
            if (!OnOff(step.Target, step.Flag)) {
                fail(action + " takes on or off, not \"" + step.Target + "\"");
            }
            step.Target.clear();
        } else {
            fail("unknown action \"" + action + "\"");
        }
        if (words.size() > expected) {
            fail("unexpected \"" + words[expected] + "\" after the step");
        }
        script.steps.push_back(std::move(step));
    }
    // Stability keeps lines of one frame in file order: frames 5 (press), 3, 5 (release) become 3,
    // 5 (press), 5 (release).
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.Frame < b.Frame; });
    return script;
}

InputScript InputScript::Load(const std::filesystem::path& path) {
    // Binary mode leaves line ends as they are; the "\r" of a Windows line end is skipped as blank
    // by Words.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ScriptError("cannot read the input script " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path.string());
}

// Sorts but does not check: frame numbers, values and targets are taken as given.
InputScript InputScript::FromSteps(std::vector<ScriptStep> steps) {
    InputScript script;
    script.steps = std::move(steps);
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.Frame < b.Frame; });
    return script;
}

std::vector<ScriptStep> InputScript::StepsAt(std::uint64_t frame) const {
    std::vector<ScriptStep> found;
    // Finds the first step at or after the frame. With steps at 1, 3, 3 and 7, frame 3 returns two
    // steps, while frame 4 lands on 7 and returns none.
    auto it = std::lower_bound(steps.begin(), steps.end(), frame,
                               [](const ScriptStep& s, std::uint64_t f) { return s.Frame < f; });
    for (; it != steps.end() && it->Frame == frame; ++it) {
        found.push_back(*it);
    }
    return found;
}

} // namespace Platform::Frontend
