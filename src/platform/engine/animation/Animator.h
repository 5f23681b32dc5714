#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/animation/AnimatorController.h"
#include "platform/engine/animation/AnimatorHash.h"
#include "platform/engine/animation/AnimatorStateMachine.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Platform::Runtime {

class AssetRegistry;
class ComponentRegistry;

// Plays an AnimatorController on its object: every frame (Update, scaled game time × Speed) the
// current state advances and the transitions whose conditions hold are taken. Triggers stay set
// until a transition uses them. An animator that was inactive for a frame or more starts over
// from its entry state without triggers when it runs again, as a freshly activated one does.
//
// Scene fields: "controller" (a resource name, or an inline {"type": "AnimatorController",
// "fields": {...}}), "speed".
class Animator : public Component {
public:
    // The stable hash of a trigger or state name.
    static int StringToHash(std::string_view name) { return AnimatorHash(name); }

    const std::shared_ptr<const AnimatorController>& Controller() const { return machine.Controller(); }
    // Starts the controller from its entry state; problems it has are logged as warnings.
    void SetController(std::shared_ptr<const AnimatorController> controller);

    float Speed() const { return speed; }
    // Non-finite values are ignored.
    void SetSpeed(float value);

    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int id) { machine.SetTrigger(id); }
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int id) { machine.ResetTrigger(id); }
    bool IsTriggerSet(int id) const { return machine.IsTriggerSet(id); }

    // The current state, its length and normalized time.
    AnimatorStateInfo GetCurrentAnimatorStateInfo() const { return machine.CurrentState(); }

    // Every pass through the state machine's exit, reported in the Update that reaches it (so
    // never inside SetTrigger). Completes when the animator is destroyed.
    Platform::Rx::Observable<StateMachineExitInfo> OnStateMachineExitAsObservable() const { return exits; }

    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;

    static void Register(ComponentRegistry& registry);

private:
    AnimatorStateMachine machine;
    float speed = 1.0f;
    long long lastFrame = -1;
    bool wasInactive = false;
    std::uint64_t watchId = 0; // frame callback that notices deactivation
    Platform::Rx::Subject<StateMachineExitInfo> exits;
};

// Registers the Animator component and the AnimatorController asset type.
void RegisterAnimationTypes(ComponentRegistry& components, AssetRegistry& assets);

} // namespace Platform::Runtime
