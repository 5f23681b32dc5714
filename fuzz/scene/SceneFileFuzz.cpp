// Scene files from outside: any text loaded as a scene must end as a scene (maybe with logged
// errors), never as a crash. The component type below carries one field of every built-in kind.
// Run: build-fuzz/fuzz/scene -max_total_time=60 NEW_DIR fuzz/scene/corpus

#include "FuzzSupport.h"
#include "platform/engine/BindableEvent.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Platform::Runtime;

namespace {

enum class Mode { Once, Loop };

// Scene text reaches these members only through the names given in Register, so a member added
// here is not exercised until it is registered too. peer and peers refer to this same type, which
// lets a scene point an object at itself or build a ring. small holds 0 to 255, so a number such
// as 300 in the text does not fit it.
class Everything : public Component {
public:
    bool flag = false;
    int count = 0;
    unsigned char small = 0;
    float speed = 0;
    double precise = 0;
    std::string title;
    Vector2 size;
    Vector3 position;
    Quaternion rotation;
    Color tint;
    std::vector<int> numbers;
    Ref<SceneObject> target;
    Ref<Everything> peer;
    std::vector<Ref<Everything>> peers;
    BindableEvent<> onClick;
    BindableEvent<float> onValue;
    Mode mode = Mode::Once;

    // The operations have empty bodies because only the lookup and the passing of arguments matter
    // here. Their parameters differ on purpose: none, a float and a string, while onClick fires
    // without an argument and onValue with a float.
    void Open() {}
    void SetVolume(float) {}
    void Say(std::string) {}

    static void Register(ComponentRegistry& r) {
        r.Register<Everything>("Everything")
            .Field("flag", &Everything::flag)
            .Field("count", &Everything::count)
            .Field("small", &Everything::small)
            .Field("speed", &Everything::speed)
            .Field("precise", &Everything::precise)
            .Field("title", &Everything::title)
            .Field("size", &Everything::size)
            .Field("position", &Everything::position)
            .Field("rotation", &Everything::rotation)
            .Field("tint", &Everything::tint)
            .Field("numbers", &Everything::numbers)
            .Field("target", &Everything::target)
            .Field("peer", &Everything::peer)
            .Field("peers", &Everything::peers)
            .Field("onClick", &Everything::onClick)
            .Field("onValue", &Everything::onValue)
            .Setter<std::string>("mode",
                                 [](Everything& self, const std::string& text) {
                                     // Every text other than exactly "Loop" gives Once, so "loop",
                                     // an empty text or an unknown word is accepted without an
                                     // error.
                                     self.mode = text == "Loop" ? Mode::Loop : Mode::Once;
                                 })
            .Operation("Open", &Everything::Open)
            .Operation("SetVolume", &Everything::SetVolume)
            .Operation("Say", &Everything::Say);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Engine& engine = Fuzz::SceneEngine([] { Everything::Register(ComponentRegistry::Global()); });
    // The size is passed along, so zero bytes inside the input stay part of the scene text instead
    // of ending it.
    engine.Scenes().AddSceneSource("fuzz", std::string(reinterpret_cast<const char*>(data), size));
    engine.Scenes().LoadScene("fuzz", LoadSceneMode::Single);
    // Load, Start, one Update, and the bindings fired once.
    engine.Step(0.016);
    engine.Step(0.016);
    // A scene that is malformed or holds no active Everything gives null here, which is a valid
    // outcome. Only a found component has bindings to fire.
    if (auto* found = engine.FindFirstActiveComponent<Everything>().Get()) {
        found->onClick.Invoke();
        found->onValue.Invoke(0.5f);
    }
    // One more frame runs after the bindings, so trouble they leave behind can show up within the
    // same input.
    engine.Step(0.016);
    return 0;
}
