#pragma once

#include "platform/engine/Asset.h"
#include "platform/engine/FieldCodec.h"

#include <string>
#include <vector>

namespace Platform::Runtime {

// One state of an animator: it plays for `Length` seconds (at speed 1) and then either holds its
// last pose or, when `Loop` is set, starts over; normalized time counts the plays (1.5 = halfway
// through the second).
struct AnimatorState {
    std::string Name;
    float Length = 1.0f;
    float Speed = 1.0f;
    bool Loop = false;
};

// A transition between states. With a trigger it is taken as soon as the animator updates with
// the trigger set (the trigger is used up); without one it is taken once the state's normalized
// time reaches `ExitTime`. `From` may be AnyState (trigger transitions only); `To` may be
// ExitState, which reports a state-machine exit and re-enters the default state.
struct AnimatorTransition {
    std::string From;
    std::string To;
    std::string Trigger;
    float ExitTime = 1.0f;
};

// An animator's state machine, described as data: what a scene field or a resource holds.
// Resource / inline form:
//   {"type": "AnimatorController", "fields": {
//     "defaultState": "Idle",
//     "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Closing", "length": 0.25}],
//     "transitions": [{"from": "Idle", "to": "Closing", "trigger": "close"},
//                     {"from": "Closing", "to": "Exit"}]}}
// State keys: "name", "length" (seconds, default 1), "speed" (default 1), "loop" (default false).
// Transition keys: "from", "to", "trigger" (optional), "exitTime" (default 1).
struct AnimatorController : Asset {
    static constexpr const char* ExitState = "Exit";
    static constexpr const char* AnyState = "Any State";

    std::string DefaultState; // empty: the first state
    std::vector<AnimatorState> States;
    std::vector<AnimatorTransition> Transitions;

    // Problems that make the controller unusable or partly dead (unknown state names, no states,
    // a trigger-less transition from AnyState, bad lengths); empty when it is sound.
    std::vector<std::string> Validate() const;
    const AnimatorState* FindState(const std::string& name) const;
    const std::string& EntryState() const;
};

template <>
struct FieldCodec<AnimatorState> {
    static bool Read(const nlohmann::json& value, AnimatorState& out, FieldContext& context);
};

template <>
struct FieldCodec<AnimatorTransition> {
    static bool Read(const nlohmann::json& value, AnimatorTransition& out, FieldContext& context);
};

} // namespace Platform::Runtime
