/*
 * Checks how the two settings lookups read one reference asset: the defaults of fresh records, a
 * reference that serves both lookups, the exact message of each failure, and the asset shipped
 * with the project. Most tests write a small JSON asset into the fixture's temporary folder, while
 * the last one opens the real assets folder. Failures arrive as SetupException, which FailureOf
 * turns into text so that success and failure fit in one table.
 */
#include "bootstrap/ConfigLookup.h"

#include "BootstrapTestSupport.h"
#include "bootstrap/AppBaseConfigReference.h"
#include "bootstrap/SoundboardConfigReference.h"

using namespace Tavrin::Base::Framework::Config;
using Tavrin::Soundboard::Framework::Config::SoundboardConfig;

namespace {

// These texts are compared in full, so a change of wording in the lookups has to be repeated here.
constexpr const char* MissingBase =
    "[ERROR] No `configReference` asset found! Create a `AppBaseConfigReference` "
    "instance named `configReference` inside `Resources`.";
constexpr const char* MissingSoundboard =
    "[ERROR] No `configReference` asset found! Create a "
    "`SoundboardConfigReference` instance named `configReference` inside "
    "`Resources`.";
constexpr const char* EmptyBase = "[ERROR] No AppBaseConfig is set in the 'configReference' asset.";
constexpr const char* EmptySoundboard = "[ERROR] No SoundboardConfig is set in the 'configReference' asset.";

// Returns the message of a SetupException, or an empty string when the lookup succeeds. Any other
// exception passes through and fails the test.
template <class F>
std::string FailureOf(F lookup) {
    try {
        lookup();
    } catch (const SetupException& e) {
        return e.what();
    }
    return "";
}

class ConfigLookup : public BootstrapTest::EngineTest {};

} // namespace

// The defaults checked here matter to the next test too, which expects 6 and 3 for fields its JSON
// leaves out.
TEST_F(ConfigLookup, FreshRecordsHoldTheirDefaults) {
    const AppBaseConfig base;
    EXPECT_EQ(base.SecondsToRetryAdRequests, 3.0f);
    EXPECT_EQ(base.MinimumSecondsBetweenInterstitials, 7.0f);
    EXPECT_EQ(base.SessionsToSnooze, 6);
    EXPECT_FALSE(base.MediationDebug);
    EXPECT_FALSE(base.EnableRewardedVideos);
    EXPECT_TRUE(base.SceneToLoad.empty());
    EXPECT_EQ(SoundboardConfig().SessionsToShowFirstTime, 3);
}

// The derived reference type carries both settings objects, so a single file answers both lookups.
TEST_F(ConfigLookup, OneDerivedReferenceServesBothLookups) {
    WriteConfig(BootstrapTest::ConfigReference("SoundboardConfigReference", "framework", "game"));
    const auto base = FindAppBaseConfig();
    const auto soundboard = FindSoundboardConfig();
    EXPECT_EQ(base->SceneToLoad, "framework");
    EXPECT_EQ(base->ProductAnalyticsApiKey, "test-key");
    EXPECT_EQ(base->SessionsToSnooze, 6) << "fields left out keep their defaults";
    EXPECT_EQ(soundboard->SceneToLoad, "game");
    EXPECT_EQ(soundboard->SessionsToShowFirstTime, 3);
}

TEST_F(ConfigLookup, MissingOrIncompleteReferencesFailWithTheirMessages) {
    struct Case {
        const char* name;
        std::string file; // empty: no file at all
        std::string baseFailure;
        std::string soundboardFailure;
    };
    // A file that cannot be parsed or names an unknown type counts as no asset at all. A base
    // reference satisfies only the base lookup: the soundboard lookup reports a missing asset, not
    // empty settings, because the type does not fit. With the derived type, each lookup fails only
    // over its own settings object.
    const Case cases[] = {
        {"no file", "", MissingBase, MissingSoundboard},
        {"malformed json", "{\"type\": ", MissingBase, MissingSoundboard},
        {"unknown type", BootstrapTest::ConfigReference("Nothing", "a", "b"), MissingBase, MissingSoundboard},
        {"base reference type only", BootstrapTest::ConfigReference("AppBaseConfigReference", "a", ""), "",
         MissingSoundboard},
        {"derived, base settings empty", BootstrapTest::ConfigReference("SoundboardConfigReference", "", "b"),
         EmptyBase, ""},
        {"derived, soundboard settings empty",
         BootstrapTest::ConfigReference("SoundboardConfigReference", "a", ""), "", EmptySoundboard},
    };
    for (const auto& c : cases) {
        // A fresh engine per case: loaded resources are cached per engine.
        NewEngine();
        // The folder is shared by all cases, so a file left by the previous one would otherwise be
        // found in the "no file" case.
        std::filesystem::remove(assets.Path() / "Resources" / "configReference.json");
        if (!c.file.empty()) {
            WriteConfig(c.file);
        }
        // Both lookups run against the same engine and file, which shows that a failure in the
        // first does not affect the second.
        EXPECT_EQ(FailureOf([] { FindAppBaseConfig(); }), c.baseFailure) << c.name;
        EXPECT_EQ(FailureOf([] { FindSoundboardConfig(); }), c.soundboardFailure) << c.name;
    }
}

// Uses no fixture because it needs the project's own assets instead of a temporary folder, so it
// registers the bootstrap types itself.
TEST(ConfigAsset, ShippedReferenceChainsTheThreeScenes) {
    BootstrapTest::TempDir unused;
    Platform::Runtime::Engine engine;
    Tavrin::Base::Framework::Bootstrap::RegisterBootstrapTypes(Platform::Runtime::ComponentRegistry::Global(),
                                                               Platform::Runtime::AssetRegistry::Global());
    // When the variable is not set, the path falls back to the working directory, and the test
    // then passes only if started from the source root.
    const char* source = std::getenv("ZIMBLE_SOURCE_DIR");
    engine.SetAssetsRoot(std::filesystem::path(source ? source : ".") / "assets");
    const auto base = FindAppBaseConfig();
    const auto soundboard = FindSoundboardConfig();
    EXPECT_EQ(base->SceneToLoad, "soundboard");
    EXPECT_EQ(soundboard->SceneToLoad, "zimble");
    EXPECT_FALSE(base->ProductAnalyticsApiKey.empty());
    // Follows the chain appbase, soundboard, zimble. The engine refuses a scene outside the build
    // list, so one missing entry would break the start-up sequence at that point.
    for (const auto& scene : {std::string("appbase"), base->SceneToLoad, soundboard->SceneToLoad}) {
        EXPECT_TRUE(engine.Scenes().IsInBuildList(scene)) << scene;
    }
}
