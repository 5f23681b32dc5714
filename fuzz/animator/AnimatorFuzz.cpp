// Animator controllers authored in scenes and assets: any controller fields load as a controller
// (its problems logged) or as a logged error, and an animator plays it, every trigger it names
// set in turn, without a crash or a hang. The input is the controller's "fields" object.
// Run: build-fuzz/fuzzers/animator -max_total_time=60 NEW_DIR fuzz/animator/corpus

#include "FuzzSupport.h"
#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/animation/Animator.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Platform::Runtime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine& engine = Fuzz::SceneEngine(
        [] { RegisterAnimationTypes(ComponentRegistry::Global(), AssetRegistry::Global()); });
    const std::string fields(reinterpret_cast<const char*>(data), size);
    engine.Scenes().AddSceneSource(
        "fuzz",
        R"({"objects": [{"name": "a", "components": [{"type": "Animator", "fields": {"controller": {"type": "AnimatorController", "fields": )" +
            fields + "}}}]}]}");
    engine.Scenes().LoadScene("fuzz", LoadSceneMode::Single);
    engine.Step(0.016);
    auto* animator = engine.FindFirstActiveComponent<Animator>().Get();
    if (!animator || !animator->Controller()) {
        return 0;
    }
    const auto controller = animator->Controller();
    (void)controller->Validate();
    for (const auto& transition : controller->Transitions) {
        if (!transition.Trigger.empty()) {
            animator->SetTrigger(transition.Trigger);
        }
        engine.Step(0.25);
        (void)animator->GetCurrentAnimatorStateInfo();
    }
    for (int frame = 0; frame < 8; ++frame) {
        engine.Step(frame % 2 ? 0.0 : 1.5);
    }
    return 0;
}
