/*
 * Drives an animator state machine from the engine's frame clock and publishes the exits it
 * reports. A per-frame callback, added in OnCreate and removed in OnDestroy, flags inactivity, and
 * the next Update acts on that flag before advancing.
 */
#include "platform/engine/animation/Animator.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <cmath>

namespace Platform::Runtime {

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    if (controller) {
        for (const std::string& problem : controller->Validate()) {
            Log::Warning("Animator on '" + Name() + "', controller '" + controller->Name + "': " + problem);
        }
    }
    // Problems only produce warnings; the controller is used regardless. Replacing the whole
    // machine discards its earlier progress, while subscribers to exits stay connected.
    machine = AnimatorStateMachine(std::move(controller));
}

void Animator::SetSpeed(float value) {
    if (std::isfinite(value)) {
        speed = value;
    }
}

void Animator::OnCreate() {
    // Components get no call when their object is deactivated; look once per frame so that an
    // animator deactivated and reactivated between two of its updates still starts over.
    Ref<Animator> self(*this);
    watchId = Object()
                  .GetEngine()
                  .AddFrameCallback([self] {
                      if (Animator* animator = self.Get(); animator && !animator->IsActiveInHierarchy()) {
                          animator->wasInactive = true;
                      }
                  })
                  .Value;
}

void Animator::Update() {
    const FrameClock& clock = Object().GetEngine().Clock();
    const long long frame = clock.FrameCount();
    // A gap above 1 means a missed frame: after frame 10, frame 11 continues but frame 12 resets.
    // lastFrame is -1 before the first update, which therefore does not count as a gap. The reset
    // comes first so that this frame's time advances the entry state.
    if (wasInactive || (lastFrame >= 0 && frame - lastFrame > 1)) {
        machine.Reset();
    }
    wasInactive = false;
    lastFrame = frame;
    for (const StateMachineExitInfo& exit : machine.Update(clock.DeltaTime(), speed)) {
        exits.OnNext(exit);
    }
}

void Animator::OnDestroy() {
    // A callback left behind (engine shutting down) only holds a dead Ref and does nothing.
    if (watchId != 0) {
        // Needs the id stored by OnCreate; 0 means there is no callback to remove.
        Object().GetEngine().RemoveFrameCallback(FrameServiceId{watchId});
        watchId = 0;
    }
    exits.OnCompleted();
}

void Animator::Register(ComponentRegistry& registry) {
    // Setters rather than plain fields, so authored values pass through the same validation and
    // finite check as calls from code.
    registry.Register<Animator>("Animator")
        .Setter<std::shared_ptr<AnimatorController>>(
            "controller",
            [](Animator& a, std::shared_ptr<AnimatorController> c) { a.SetController(std::move(c)); })
        .Setter<float>("speed", [](Animator& a, float v) { a.SetSpeed(v); });
}

void RegisterAnimationTypes(ComponentRegistry& components, AssetRegistry& assets) {
    assets.Register<AnimatorController>("AnimatorController")
        .Field("defaultState", &AnimatorController::DefaultState)
        .Field("states", &AnimatorController::States)
        .Field("transitions", &AnimatorController::Transitions);
    Animator::Register(components);
}

} // namespace Platform::Runtime
