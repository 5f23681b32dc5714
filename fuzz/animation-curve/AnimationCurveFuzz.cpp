// Animation curves authored in scenes and assets: any field value reads as a curve or as a logged
// error, never as a crash, and the curve evaluates anywhere (outside its keys, at infinities and
// NaN) without undefined behaviour. The input is the field's JSON value.
// Run: build-fuzz/fuzzers/animation-curve -max_total_time=60 NEW_DIR fuzz/animation-curve/corpus

#include "FuzzSupport.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/animation/AnimationCurve.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

using namespace Platform::Runtime;

namespace {

class CurveUser : public Component {
public:
    AnimationCurve curve;
    static void Register(ComponentRegistry& r) {
        r.Register<CurveUser>("CurveUser").Field("curve", &CurveUser::curve);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine& engine = Fuzz::SceneEngine([] { CurveUser::Register(ComponentRegistry::Global()); });
    const std::string value(reinterpret_cast<const char*>(data), size);
    engine.Scenes().AddSceneSource(
        "fuzz", R"({"objects": [{"name": "c", "components": [{"type": "CurveUser", "fields": {"curve": )" +
                    value + "}}]}]}");
    engine.Scenes().LoadScene("fuzz", LoadSceneMode::Single);
    engine.Step(0.016);
    if (auto* user = engine.FindFirstActiveComponent<CurveUser>().Get()) {
        const auto& keys = user->curve.Keys();
        constexpr float inf = std::numeric_limits<float>::infinity();
        for (float time : {-inf, -1e30f, -1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 1e30f, inf,
                           std::numeric_limits<float>::quiet_NaN()}) {
            (void)user->curve.Evaluate(time);
        }
        for (const auto& key : keys) {
            (void)user->curve.Evaluate(key.Time);
            (void)user->curve.Evaluate(key.Time + 1e-3f);
        }
    }
    return 0;
}
