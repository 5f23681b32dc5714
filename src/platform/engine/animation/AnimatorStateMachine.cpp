#include "platform/engine/animation/AnimatorStateMachine.h"

#include "platform/engine/animation/AnimatorHash.h"

#include <cmath>

namespace Platform::Runtime {

AnimatorStateMachine::AnimatorStateMachine(std::shared_ptr<const AnimatorController> controller)
    : controller(std::move(controller)) {
    if (this->controller) {
        for (const AnimatorTransition& t : this->controller->Transitions) {
            transitionTriggers.push_back(t.Trigger.empty() ? 0 : AnimatorHash(t.Trigger));
        }
    }
    Reset();
}

void AnimatorStateMachine::Reset() {
    triggers.clear();
    Enter(controller ? controller->FindState(controller->EntryState()) : nullptr, 0.0f);
}

void AnimatorStateMachine::Enter(const AnimatorState* state, float startTime) {
    current = state;
    time = startTime;
}

float AnimatorStateMachine::NormalizedTime() const {
    if (!current) {
        return 0.0f;
    }
    // An empty state is over as soon as it is entered.
    if (!(current->Length > 0.0f)) {
        return 1.0f;
    }
    const float normalized = time / current->Length;
    return current->Loop ? normalized : std::fmin(normalized, 1.0f);
}

std::vector<StateMachineExitInfo> AnimatorStateMachine::Update(float deltaSeconds, float speed) {
    std::vector<StateMachineExitInfo> exits;
    if (!current) {
        return exits;
    }
    const float step = deltaSeconds * speed * current->Speed;
    if (std::isfinite(step) && step > 0.0f) {
        time += step;
    }
    // Bounded so that a chain of states can run through in one frame but a cycle of empty
    // states cannot spin.
    const std::size_t limit = controller->Transitions.size() + 1;
    for (std::size_t i = 0; i < limit && TryTransition(exits); ++i) {
    }
    return exits;
}

bool AnimatorStateMachine::TryTransition(std::vector<StateMachineExitInfo>& exits) {
    const auto& transitions = controller->Transitions;
    // Transitions from any state win over those of the current state, as authored order within each.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < transitions.size(); ++i) {
            const AnimatorTransition& t = transitions[i];
            const bool fromAny = t.From == AnimatorController::AnyState;
            if ((pass == 0) != fromAny || (!fromAny && t.From != current->Name)) {
                continue;
            }
            const bool toExit = t.To == AnimatorController::ExitState;
            const AnimatorState* target = controller->FindState(toExit ? controller->EntryState() : t.To);
            if (!target) {
                continue; // dead transition, reported by Validate
            }
            float carry = 0.0f;
            if (transitionTriggers[i] != 0) {
                if (!triggers.contains(transitionTriggers[i])) {
                    continue;
                }
                triggers.erase(transitionTriggers[i]);
            } else {
                if (fromAny || NormalizedTime() < t.ExitTime) {
                    continue;
                }
                // Keep the time played past the exit point so that long frames do not lose it.
                if (current->Length > 0.0f) {
                    carry = std::fmax(0.0f, time - t.ExitTime * current->Length);
                }
            }
            if (toExit) {
                exits.push_back({AnimatorHash("Base Layer"), current->Name, AnimatorHash(current->Name)});
            }
            Enter(target, carry);
            return true;
        }
    }
    return false;
}

AnimatorStateInfo AnimatorStateMachine::CurrentState() const {
    AnimatorStateInfo info;
    if (current) {
        info.Name = current->Name;
        info.NameHash = AnimatorHash(current->Name);
        info.Length = current->Length;
        info.NormalizedTime = NormalizedTime();
        info.Loop = current->Loop;
    }
    return info;
}

} // namespace Platform::Runtime
