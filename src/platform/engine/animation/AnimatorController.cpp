/*
 * Looks up states in an animator controller, checks the controller for authoring mistakes, and
 * reads its states and transitions from JSON. Validation collects problems as text and changes
 * nothing, so the caller decides what to do with them. The JSON readers share a small helper that
 * keeps going after an error, so one pass can report several mistakes.
 */
#include "platform/engine/animation/AnimatorController.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

namespace Platform::Runtime {

// With duplicate names the first state wins. The pointer refers into States and is invalidated
// when that vector reallocates.
const AnimatorState* AnimatorController::FindState(const std::string& name) const {
    for (const AnimatorState& state : States) {
        if (state.Name == name) {
            return &state;
        }
    }
    return nullptr;
}

// An explicit default is returned without checking that such a state exists; Validate reports that
// case. The static empty string gives the reference something lasting to refer to when there are
// no states.
const std::string& AnimatorController::EntryState() const {
    static const std::string none;
    if (!DefaultState.empty()) {
        return DefaultState;
    }
    return States.empty() ? none : States.front().Name;
}

std::vector<std::string> AnimatorController::Validate() const {
    std::vector<std::string> problems;
    if (States.empty()) {
        problems.push_back("controller '" + Name + "' has no states");
        // Stops here because every default or transition name would otherwise be reported as
        // unknown too.
        return problems;
    }
    // Holds only usable names. Reserved ones are never inserted, so a transition that starts from
    // ExitState or leads to AnyState is reported as unknown below.
    std::set<std::string> names;
    for (const AnimatorState& state : States) {
        if (state.Name.empty() || state.Name == ExitState || state.Name == AnyState) {
            problems.push_back("state name '" + state.Name + "' is reserved or empty");
        } else if (!names.insert(state.Name).second) {
            problems.push_back("state '" + state.Name + "' is defined twice");
        }
        if (!std::isfinite(state.Length) || state.Length < 0.0f) {
            problems.push_back("state '" + state.Name + "' has an invalid length");
        }
        if (!std::isfinite(state.Speed)) {
            problems.push_back("state '" + state.Name + "' has an invalid speed");
        }
    }
    if (!DefaultState.empty() && !names.contains(DefaultState)) {
        problems.push_back("default state '" + DefaultState + "' is not a state");
    }
    for (const AnimatorTransition& t : Transitions) {
        const std::string label = "transition '" + t.From + "' -> '" + t.To + "'";
        if (t.From != AnyState && !names.contains(t.From)) {
            problems.push_back(label + " starts from an unknown state");
        }
        if (t.To != ExitState && !names.contains(t.To)) {
            problems.push_back(label + " leads to an unknown state");
        }
        if (t.From == AnyState && t.Trigger.empty()) {
            problems.push_back(label + " from any state needs a trigger");
        }
        // The exit time is checked only for transitions without a trigger; one with a trigger
        // passes whatever its exit time is.
        if (t.Trigger.empty() && !std::isfinite(t.ExitTime)) {
            problems.push_back(label + " has an invalid exit time");
        }
    }
    return problems;
}

namespace {

// Reads the keys of a JSON object into fields; an unknown key or a value that does not fit is
// reported and the rest still read.
struct ObjectReader {
    const nlohmann::json& object;
    FieldContext& context;
    // Once false it stays false, so a later successful read cannot hide an earlier error.
    bool ok = true;

    // An absent optional key leaves out at the value it already had, which is how the defaults of
    // a fresh state or transition survive.
    template <class T>
    void Read(const char* key, T& out, bool required = false) {
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) {
                context.Error(std::string("missing \"") + key + "\"");
                ok = false;
            }
            return;
        }
        // The codec call stands left of && on purpose: the other way round, short-circuiting would
        // skip reading after the first error.
        ok = FieldCodec<T>::Read(*it, out, context) && ok;
    }

    void CheckKeys(std::initializer_list<const char*> known) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool found = false;
            for (const char* key : known) {
                found = found || it.key() == key;
            }
            if (!found) {
                context.Error("unknown key \"" + it.key() + "\"");
                ok = false;
            }
        }
    }
};

} // namespace

bool FieldCodec<AnimatorState>::Read(const nlohmann::json& value, AnimatorState& out, FieldContext& context) {
    if (!value.is_object()) {
        context.Error("expected an animator state {\"name\": ..}, found " +
                      FieldCodecDetail::Describe(value));
        return false;
    }
    AnimatorState state;
    ObjectReader reader{value, context};
    reader.CheckKeys({"name", "length", "speed", "loop"});
    reader.Read("name", state.Name, true);
    reader.Read("length", state.Length);
    reader.Read("speed", state.Speed);
    reader.Read("loop", state.Loop);
    // Assigned even when a key failed, so callers must go by the return value. {"name": "Idle",
    // "size": 1} stores the name but returns false for the unknown key. Only a value that is not
    // an object leaves out untouched.
    out = std::move(state);
    return reader.ok;
}

bool FieldCodec<AnimatorTransition>::Read(const nlohmann::json& value, AnimatorTransition& out,
                                          FieldContext& context) {
    if (!value.is_object()) {
        context.Error("expected an animator transition {\"from\": .., \"to\": ..}, found " +
                      FieldCodecDetail::Describe(value));
        return false;
    }
    AnimatorTransition transition;
    ObjectReader reader{value, context};
    // Must list each key read below, or a valid key would be reported as unknown.
    reader.CheckKeys({"from", "to", "trigger", "exitTime"});
    reader.Read("from", transition.From, true);
    reader.Read("to", transition.To, true);
    reader.Read("trigger", transition.Trigger);
    reader.Read("exitTime", transition.ExitTime);
    out = std::move(transition);
    return reader.ok;
}

} // namespace Platform::Runtime
