// Resource files from outside: any text stored as a resource loads as an asset or as "none" with
// a log line, never as a crash. Inputs are split at the first 0x00 byte into the main resource and
// a second one ("other") that the first may name, inline or by reference, itself included.
// Run: build-fuzz/fuzz/resource -max_total_time=60 NEW_DIR fuzz/resource/corpus

#include "platform/engine/Asset.h"
#include "platform/engine/Color.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace Platform::Runtime;

namespace {

struct Settings : Asset {
    std::string SceneToLoad;
    float Retry = 3.0f;
    int Sessions = 0;
    bool Enabled = false;
    Color Tint;
    Vector3 Offset;
    std::vector<std::string> Names;
};
struct Reference : Asset {
    std::shared_ptr<Settings> Main;
    std::shared_ptr<Reference> Next;
};
struct DerivedReference : Reference {
    std::shared_ptr<Asset> Any;
};

struct World {
    std::filesystem::path root;
    std::unique_ptr<Engine> engine;
};

World& TheWorld() {
    static World world = [] {
        Log::SetSinks({});
        auto& r = AssetRegistry::Global();
        r.Register<Settings>("Settings")
            .Field("SceneToLoad", &Settings::SceneToLoad)
            .Field("Retry", &Settings::Retry)
            .Field("Sessions", &Settings::Sessions)
            .Field("Enabled", &Settings::Enabled)
            .Field("Tint", &Settings::Tint)
            .Field("Offset", &Settings::Offset)
            .Field("Names", &Settings::Names);
        r.Register<Reference>("Reference").Field("Main", &Reference::Main).Field("Next", &Reference::Next);
        r.Register<DerivedReference>("DerivedReference")
            .Base<Reference>()
            .Field("Any", &DerivedReference::Any);
        World w;
        w.root =
            std::filesystem::temp_directory_path() / ("zimble-resource-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(w.root);
        w.engine = std::make_unique<Engine>();
        w.engine->Assets().SetRoot(w.root);
        std::atexit([] { std::filesystem::remove_all(TheWorld().root); });
        return w;
    }();
    return world;
}

void Store(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Assets may name each other (the loader caches an asset before reading its fields), which makes
// shared_ptr cycles; they are broken here so that LeakSanitizer reports only real leaks.
void BreakCycles(const std::shared_ptr<Asset>& asset, std::set<const Asset*>& seen) {
    if (!asset || !seen.insert(asset.get()).second) {
        return;
    }
    if (auto* reference = dynamic_cast<Reference*>(asset.get())) {
        auto main = std::move(reference->Main);
        auto next = std::move(reference->Next);
        BreakCycles(main, seen);
        BreakCycles(next, seen);
    }
    if (auto* derived = dynamic_cast<DerivedReference*>(asset.get())) {
        auto any = std::move(derived->Any);
        BreakCycles(any, seen);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    Store(world.root / "main.json", input.substr(0, split));
    Store(world.root / "other.json",
          split == std::string_view::npos ? std::string_view{} : input.substr(split + 1));
    auto& loader = world.engine->Assets();
    std::set<const Asset*> seen;
    loader.ClearCache();
    BreakCycles(Resources::Load<Reference>("main"), seen);
    loader.ClearCache();
    seen.clear();
    auto settings = Resources::Load<Settings>("main");
    auto other = Resources::Load<Asset>("other");
    BreakCycles(Resources::LoadAsset("main"), seen);
    BreakCycles(other, seen);
    loader.ClearCache();
    return 0;
}
