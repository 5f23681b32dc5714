/*
 * Loads small JSON assets from a temporary folder and checks the objects, the sharing between them
 * and the messages logged. The fixture registers the asset types with their field names and points
 * the engine at the folder; each test then writes files and asks for them by name through
 * Resources::Load. A field that refers to another asset may hold it in place or give its name, so
 * one load can pull in further files. Several tests depend on that for type checks, cycles and the
 * depth limit.
 */
#include "platform/engine/Resources.h"

#include "EngineTestSupport.h"
#include "platform/engine/Asset.h"

#include <fstream>
#include <sstream>

using namespace EngineTest;

namespace {

// Retry has a default that differs from zero, so a test can tell an untouched field from one that
// was cleared.
struct BaseSettings : Asset {
    std::string SceneToLoad;
    float Retry = 3.0f;
};
struct BaseReference : Asset {
    std::shared_ptr<BaseSettings> Settings;
};
// Adds a second reference and a number with a default of 3, which shows whether a rejected value
// leaves the field alone.
struct DerivedReference : BaseReference {
    std::shared_ptr<BaseSettings> Extra;
    int Sessions = 3;
};
// Shares nothing with the other types but Asset, so it can stand for a load of the wrong type.
struct Unrelated : Asset {};
// Refers to its own type, which allows nesting to any depth.
struct Chain : Asset {
    std::shared_ptr<Chain> Next;
};

class ResourcesFixture : public EngineFixture {
protected:
    // Runs before each test while the registry is global, so the same names are registered again
    // and again. Base links DerivedReference to BaseReference; the tests rely on that link to fill
    // Settings and to load the derived type as its base.
    ResourcesFixture() {
        auto& r = AssetRegistry::Global();
        r.Register<BaseSettings>("BaseSettings")
            .Field("SceneToLoad", &BaseSettings::SceneToLoad)
            .Field("Retry", &BaseSettings::Retry);
        r.Register<BaseReference>("BaseReference").Field("Settings", &BaseReference::Settings);
        r.Register<DerivedReference>("DerivedReference")
            .Base<BaseReference>()
            .Field("Extra", &DerivedReference::Extra)
            .Field("Sessions", &DerivedReference::Sessions);
        r.Register<Unrelated>("Unrelated");
        r.Register<Chain>("Chain").Field("Next", &Chain::Next);
        engine.Assets().SetRoot(dir.Path());
    }

    // The name is the one later given to Load, without the extension. It may contain folders, as
    // in Configs/extra, so those are created first.
    void Write(const std::string& name, const std::string& text) {
        auto path = dir.Path() / (name + ".json");
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    TempDir dir;
};

} // namespace

TEST_F(ResourcesFixture, ADerivedStoredTypeSatisfiesALoadOfItsBase) {
    // Settings is written in place and gives no Retry, while Extra names a second file that sets
    // both fields.
    Write("configReference", R"({"type": "DerivedReference", "fields": {
        "Settings": {"type": "BaseSettings", "fields": {"SceneToLoad": "soundboard"}},
        "Extra": "Configs/extra", "Sessions": 5}})");
    Write("Configs/extra", R"({"type": "BaseSettings", "fields": {"SceneToLoad": "game", "Retry": 1.5}})");

    // Asked for as the base, the asset must still be built as the stored DerivedReference, because
    // the later load under the derived type returns this same object.
    auto asBase = Resources::Load<BaseReference>("configReference");
    ASSERT_TRUE(asBase);
    ASSERT_TRUE(asBase->Settings);
    EXPECT_EQ(asBase->Settings->SceneToLoad, "soundboard");
    EXPECT_FLOAT_EQ(asBase->Settings->Retry, 3.0f) << "defaults stay where the file says nothing";
    auto asDerived = Resources::Load<DerivedReference>("configReference");
    ASSERT_TRUE(asDerived);
    EXPECT_EQ(asDerived.get(), asBase.get()) << "the same asset each time";
    EXPECT_EQ(asDerived->Name, "configReference");
    EXPECT_EQ(asDerived->Sessions, 5);
    ASSERT_TRUE(asDerived->Extra);
    EXPECT_EQ(asDerived->Extra->SceneToLoad, "game");
    EXPECT_FLOAT_EQ(asDerived->Extra->Retry, 1.5f);
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(ResourcesFixture, ABaseStoredTypeDoesNotSatisfyALoadOfADerivedType) {
    Write("configReference", R"({"type": "BaseReference", "fields": {}})");
    EXPECT_TRUE(Resources::Load<BaseReference>("configReference"));
    // The asset already loaded under its own type is refused here with an empty pointer, not cast
    // to a type it does not have.
    EXPECT_FALSE(Resources::Load<DerivedReference>("configReference"));
    EXPECT_TRUE(
        log->Contains(LogLevel::Warning, "'configReference' is a BaseReference, not a DerivedReference"));
}

TEST_F(ResourcesFixture, BadAssetsAnswerNoneAndSayWhy) {
    struct Case {
        const char* name;
        const char* text; // nullptr: no file
        const char* expected;
    };
    // The expected fragments tell the failures apart: no file, broken JSON, no type, an unknown
    // type, an unfitting type, and names that would lead out of the asset folder.
    const Case cases[] = {
        {"missing", nullptr, "no asset 'missing'"},
        {"malformed", R"({"type": "BaseSettings", )", "Resource 'malformed' ("},
        {"untyped", R"({"fields": {}})", "expected {\"type\": \"TypeName\""},
        {"unknown", R"({"type": "NoSuchType"})", "unknown asset type 'NoSuchType'"},
        {"wrongType", R"({"type": "Unrelated"})", "is a Unrelated, not a BaseSettings"},
        {"../escape", nullptr, "'../escape' is not a valid resource name"},
        {"/etc/passwd", nullptr, "is not a valid resource name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log->Clear();
        if (c.text) {
            Write(c.name, c.text);
        }
        EXPECT_FALSE(Resources::Load<BaseSettings>(c.name));
        EXPECT_TRUE(log->ContainsAny(c.expected))
            << (log->Entries().empty() ? "" : log->Entries().front().Message);
    }
}

TEST_F(ResourcesFixture, AFieldThatDoesNotFitIsReportedAndTheRestLoads) {
    // Four fields go wrong or right independently. "many" is no integer, Nope does not exist and
    // 12 is no text, but the whole number 2 is accepted for the float Retry, even beside its bad
    // neighbour.
    Write("partial", R"({"type": "DerivedReference", "fields": {"Sessions": "many", "Nope": 1,
        "Settings": {"type": "BaseSettings", "fields": {"SceneToLoad": 12, "Retry": 2}}}})");
    auto asset = Resources::Load<DerivedReference>("partial");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->Sessions, 3);
    ASSERT_TRUE(asset->Settings);
    EXPECT_FLOAT_EQ(asset->Settings->Retry, 2.0f);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Resource 'partial' ("));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Sessions: expected an integer"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Nope: unknown field of DerivedReference"));
    // Errors inside a nested asset are prefixed with the field that holds it, so the path reads
    // from the outside in.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Settings: SceneToLoad: expected a text"));
}

TEST_F(ResourcesFixture, AssetsThatNameEachOtherDoNotLoop) {
    Write("a", R"({"type": "DerivedReference", "fields": {"Settings": "b"}})");
    Write("b", R"({"type": "DerivedReference", "fields": {"Settings": "a"}})");
    // Loading a requires b, which names a again while a is still being loaded. The load has to
    // end, and Settings stays empty because a DerivedReference does not fit a BaseSettings field.
    auto a = Resources::Load<BaseReference>("a");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->Settings) << "b is not a BaseSettings";
}

TEST_F(ResourcesFixture, AssetsNestThirtyTwoLevelsDeepAndTheNextOneIsRefused) {
    // Files c0 to c39, each naming the next; the last one has null and ends the chain.
    constexpr int files = 40;
    for (int i = 0; i < files; ++i) {
        std::ostringstream text;
        text << R"({"type": "Chain", "fields": {"Next": )";
        if (i + 1 < files) {
            text << "\"c" << i + 1 << "\"";
        } else {
            text << "null";
        }
        text << "}}";
        Write(std::string("c").append(std::to_string(i)), text.str());
    }
    // Counts the steps between assets, so a chain of n assets gives n - 1, and an empty pointer
    // gives 0.
    const auto links = [](std::shared_ptr<Chain> chain) {
        int count = 0;
        while (chain && chain->Next) {
            chain = chain->Next;
            ++count;
        }
        return count;
    };
    auto first = Resources::Load<Chain>("c0");
    ASSERT_TRUE(first);
    // 32 links join 33 assets. The refusal of c33 only empties the Next of c32; what was loaded
    // above it stays usable.
    EXPECT_EQ(links(first), 32) << "c0 to c32";
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Resources: 'c33' nests other assets too deeply."));
    log->Clear();
    // The depth is given back: the rest of the chain loads on its own, each file once.
    auto rest = Resources::Load<Chain>("c33");
    ASSERT_TRUE(rest);
    // 40 - 1 - 33 = 6 links, c33 to c39. The earlier refusal of c33 is not remembered as a
    // failure.
    EXPECT_EQ(links(rest), files - 1 - 33);
    EXPECT_TRUE(log->Messages(LogLevel::Error).empty());
}
