/*
 * Guards the depth limit that keeps nested JSON from exhausting the stack. The first test gives
 * the scan texts at and around the limit. The second writes a deeply nested file for each of four
 * readers, runs the reader on a small stack and expects a refusal with a single error.
 */
#include "EngineTestSupport.h"
#include "platform/engine/JsonDepth.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "support/SmallStack.h"
#include "support/TempDir.h"

#include <fstream>
#include <functional>
#include <string>

using namespace EngineTest;

namespace {

// `levels` arrays, one in the other: about two bytes a level.
std::string Brackets(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

// A chain of scene objects, each the only child of the one before.
std::string NestedObjects(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        // Each object opens a brace and a bracket, so the JSON depth grows by two per level.
        text += R"({"name": "o", "children": [)";
    }
    for (int i = 0; i < levels; ++i) {
        text += "]}";
    }
    return text;
}

void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // reader opens it.
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(DeepJson, TheDepthScanCountsOnlyBracketsOutsideStrings) {
    struct Case {
        std::string text;
        bool within;
    };
    // In the fourth text an escaped quote must not end the string, or the 500 braces after it
    // would count. In the fifth, closing brackets with nothing open must not push the count out of
    // range. The last is never closed, yet its 3 + 70 = 73 levels are enough to refuse it.
    const Case cases[] = {
        {Brackets(static_cast<int>(MaxJsonDepth)), true},
        {Brackets(static_cast<int>(MaxJsonDepth) + 1), false},
        {"{\"a\": \"" + std::string(500, '[') + "\"}", true},
        {"[\"\\\"" + std::string(500, '{') + "\"]", true},
        {std::string(200, ']') + Brackets(3), true},
        {"[{\"a\": [" + std::string(70, '{'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWithinJsonDepth(c.text), c.within) << c.text.substr(0, 40);
    }
}

// Each reader refuses a document of a few kilobytes of brackets with one error line, also on a
// thread with a phone-sized stack, where walking or printing such a value would overflow it.
TEST(DeepJson, EveryReaderRefusesADeepDocumentOnASmallStack) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> read;
    };
    const Case cases[] = {
        {"prefs",
         [](const std::filesystem::path& dir) {
             // The plain "sc" beside the deep value shows that the whole file is refused, not just
             // the deep part.
             Write(dir / "prefs.json", R"({"sc": 3, "deep": {"x": )" + Brackets(30000) + "}}");
             FilePrefsStore store(dir / "prefs.json");
             EXPECT_FALSE(store.Get("sc"));
         }},
        {"asset",
         [](const std::filesystem::path& dir) {
             Write(dir / "deep.json", R"({"type": "Asset", "fields": {"x": )" + Brackets(30000) + "}}");
             Engine engine;
             engine.Assets().SetRoot(dir);
             EXPECT_FALSE(engine.Assets().Load("deep"));
         }},
        {"scene",
         [](const std::filesystem::path& dir) {
             // 15000 objects at two levels each make about the same depth as the 30000 brackets
             // used for the other readers.
             Write(dir / "deep.scene.json", R"({"objects": [)" + NestedObjects(15000) + "]}");
             Write(dir / "build.json", R"({"scenes": ["deep"]})");
             Engine engine;
             engine.Scenes().SetScenesDirectory(dir);
             auto load = engine.Scenes().LoadScene("deep");
             // A load completes on a later frame, so one step has to run before its outcome is
             // read.
             engine.Step(0.1);
             EXPECT_TRUE(load->Failed());
         }},
        {"build list",
         [](const std::filesystem::path& dir) {
             Write(dir / "build.json", R"({"scenes": ["a", )" + Brackets(30000) + "]}");
             Engine engine;
             engine.Scenes().SetScenesDirectory(dir);
             EXPECT_TRUE(engine.Scenes().BuildList().empty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        ScopedLogCapture log;
        // The reader logs from the small-stack thread while the capture is held here. It is opened
        // anew for each case, so the count of one belongs to this reader alone.
        TestSupport::RunOnSmallStack([&] { c.read(dir.Path()); });
        EXPECT_EQ(log->Count(LogLevel::Error, "nested deeper than 64 levels"), 1);
    }
}
