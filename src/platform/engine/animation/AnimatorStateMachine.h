#pragma once

#include "platform/engine/animation/AnimatorController.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Platform::Runtime {

struct AnimatorStateInfo {
    std::string Name;
    int NameHash = 0;
    float Length = 0.0f;
    float NormalizedTime = 0.0f;
    bool Loop = false;

    bool IsName(const std::string& name) const { return Name == name; }
};

// A report that the state machine went through its exit.
struct StateMachineExitInfo {
    int StateMachinePathHash = 0; // hash of "Base Layer"
    std::string FromState;        // the state whose transition led to the exit
    int FromStateHash = 0;
};

// Runs a controller: the logic behind the Animator component, free of the engine so that the
// rules are easy to state. Triggers stay set until a transition uses them.
class AnimatorStateMachine {
public:
    AnimatorStateMachine() = default;
    explicit AnimatorStateMachine(std::shared_ptr<const AnimatorController> controller);

    const std::shared_ptr<const AnimatorController>& Controller() const { return controller; }
    // Back to the entry state at time 0, triggers cleared.
    void Reset();

    void SetTrigger(int hash) { triggers.insert(hash); }
    void ResetTrigger(int hash) { triggers.erase(hash); }
    bool IsTriggerSet(int hash) const { return triggers.contains(hash); }

    // Advances the current state by `deltaSeconds` x `speed`, then takes the transitions whose
    // conditions hold (a bounded number per call, so a cycle of empty states cannot spin).
    // Returns the exits passed through, in order.
    std::vector<StateMachineExitInfo> Update(float deltaSeconds, float speed = 1.0f);

    bool HasState() const { return current != nullptr; }
    AnimatorStateInfo CurrentState() const;

private:
    bool TryTransition(std::vector<StateMachineExitInfo>& exits);
    void Enter(const AnimatorState* state, float time);
    float NormalizedTime() const;

    std::shared_ptr<const AnimatorController> controller;
    std::vector<int> transitionTriggers; // hash per transition, 0 when none
    const AnimatorState* current = nullptr;
    float time = 0.0f; // seconds in the current state at speed 1
    std::set<int> triggers;
};

} // namespace Platform::Runtime
