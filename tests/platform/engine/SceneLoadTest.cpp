/*
 * Drives scene loading from start to end against a real engine: component types are registered by
 * name, scene JSON is loaded, and the resulting objects, fields, references and event bindings are
 * checked. A load of a known scene is only requested by LoadScene and finishes inside a later
 * engine.Step, so the tests step the engine before looking at the result. The components write
 * what happens to them into the shared Trace() list, whose exact order is then compared. Error
 * cases read the captured log instead, and also check how much was loaded despite the error.
 */
#include "EngineTestSupport.h"
#include "platform/engine/BindableEvent.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

using namespace EngineTest;

namespace {

class Marker : public Component {
public:
    static void Register(ComponentRegistry& r) { r.Register<Marker>("Marker"); }
};

class Clicker : public Component {
public:
    // Both events are registered as fields, so a scene file can bind operations to them. One
    // carries no argument, the other passes a float on to its listeners.
    BindableEvent<> onClick;
    BindableEvent<float> onValue;
    static void Register(ComponentRegistry& r) {
        r.Register<Clicker>("Clicker")
            .Field("onClick", &Clicker::onClick)
            .Field("onValue", &Clicker::onValue);
    }
};

class MenuController : public Component {
public:
    void OnCreate() override {
        // References are resolved before any OnCreate runs.
        Trace().push_back(std::string("create panel=") + (panel ? panel->Name() : "none"));
    }
    // Runs as a coroutine across frames: it gives up the first frame, requests the additive load,
    // then suspends on the operation until that load is done. The two trace lines carry the frame
    // number, so the test can tell a load that took a frame from one that finished at once.
    Routine Start() override {
        co_await NextFrame{};
        Trace().push_back(AtFrame("loading f"));
        auto op = Object().GetEngine().Scenes().LoadScene(nextScene, LoadSceneMode::Additive);
        co_await op;
        Trace().push_back(AtFrame("loaded f"));
    }
    // The three operations differ in their parameters (none, a float, a text), so the bindings in
    // the scene have to supply or convert an argument for each form.
    void Open() { Trace().push_back("open"); }
    void SetVolume(float v) { Trace().push_back("volume " + std::to_string(v)); }
    void Say(std::string text) { Trace().push_back("say " + text); }

    static void Register(ComponentRegistry& r) {
        r.Register<MenuController>("MenuController")
            .Field("title", &MenuController::title)
            .Field("speed", &MenuController::speed)
            .Field("count", &MenuController::count)
            .Field("tint", &MenuController::tint)
            .Field("panel", &MenuController::panel)
            .Field("button", &MenuController::button)
            .Field("markers", &MenuController::markers)
            .Field("nextScene", &MenuController::nextScene)
            .Operation("Open", &MenuController::Open)
            .Operation("SetVolume", &MenuController::SetVolume)
            .Operation("Say", &MenuController::Say);
    }

    std::string title;
    float speed = 0;
    // The non-zero default matters: the menu scene leaves this field out, and a loader that reset
    // missing fields to zero would be caught by the check for 7.
    int count = 7;
    Color tint;
    Ref<SceneObject> panel;
    Ref<Clicker> button;
    std::vector<Ref<Marker>> markers;
    std::string nextScene;
};

class SceneFixture : public EngineFixture {
protected:
    // GoogleTest builds a new fixture for each test, while the registry is global. Within one
    // process the same three names are therefore registered again and again, and Register has to
    // accept that.
    SceneFixture() {
        Marker::Register(ComponentRegistry::Global());
        Clicker::Register(ComponentRegistry::Global());
        MenuController::Register(ComponentRegistry::Global());
        engine.Scenes().SetScenesDirectory(SourceDir() / "assets" / "scenes" / "test");
    }
};

} // namespace

TEST_F(SceneFixture, ASceneLoadsWithFieldsReferencesBindingsAndARoutine) {
    auto op = engine.Scenes().LoadScene("menu");
    // Nothing is loaded during the call itself. The operation turns done only in the Step below.
    EXPECT_FALSE(op->IsDone());
    engine.Step(0.1);
    ASSERT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    // An empty log proves that no entry of the scene file was refused. The streamed message is
    // evaluated only on failure, when the list has a front element.
    EXPECT_TRUE(log->Entries().empty()) << log->Entries().front().Message;

    auto menu = engine.FindFirstActiveComponent<MenuController>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title, "Start");
    EXPECT_FLOAT_EQ(menu->speed, 2.5f);
    EXPECT_EQ(menu->count, 7) << "fields not in the file keep their defaults";
    EXPECT_FLOAT_EQ(menu->tint.r, 1.0f);
    // An 8-bit channel value of 128 becomes 128 / 255, about 0.502, hence the small tolerance.
    EXPECT_NEAR(menu->tint.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(menu->tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(menu->GetTransform().LocalPosition(), (Vector3{1, 2, 3}));
    // The angle is read back from a rotation, so it is compared with a tolerance, unlike the
    // position above, which must match exactly.
    EXPECT_NEAR(menu->GetTransform().LocalEulerAngles().y, 90.0f, 1e-3f);
    ASSERT_TRUE(menu->panel);
    EXPECT_EQ(menu->panel->Name(), "Panel");
    EXPECT_FALSE(menu->panel->ActiveSelf());
    ASSERT_TRUE(menu->button);
    EXPECT_EQ(menu->button->Name(), "StartButton");
    ASSERT_EQ(menu->markers.size(), 2u);
    EXPECT_EQ(menu->markers[0]->Name(), "Panel");
    EXPECT_EQ(menu->markers[1]->Name(), "StartButton");

    // Invoke calls the bound operations at once, before the next Step, which is why their lines
    // precede the loading lines in the trace. The 0.75 passed here shows up as "volume 0.750000"
    // because std::to_string prints six decimals. The 0.25 is passed nowhere in this test, so it
    // comes from the scene's own binding.
    menu->button->onClick.Invoke();
    menu->button->onValue.Invoke(0.75f);
    // The routine needs these frames: it resumes and requests the second scene in frame 2, and
    // continues after the finished load in frame 3.
    for (int i = 0; i < 3; ++i) {
        engine.Step(0.1);
    }
    EXPECT_EQ(Trace(), (std::vector<std::string>{"create panel=Panel", "open", "say hello", "volume 0.750000",
                                                 "volume 0.250000", "loading f2", "loaded f3"}));
    ASSERT_EQ(engine.Scenes().SceneCount(), 2);
    EXPECT_EQ(engine.Scenes().GetSceneAt(1).Name(), "second");
    EXPECT_EQ(engine.Scenes().GetSceneAt(0).BuildIndex(), 0);
}

TEST_F(SceneFixture, SingleLoadReplacesTheLoadedScenesAdditiveKeepsThem) {
    engine.Scenes().LoadScene("second");
    engine.Step(0.1);
    // This reference is kept across the next two loads to show that it survives the additive one
    // and turns false after the single one.
    auto first = engine.FindFirstActiveComponent<Marker>();
    engine.Scenes().LoadScene("second", LoadSceneMode::Additive);
    engine.Step(0.1);
    EXPECT_EQ(engine.Scenes().SceneCount(), 2);
    EXPECT_TRUE(first);
    // Two scenes are loaded at this point. The single load takes the count to one, and the marker
    // found afterwards belongs to the new copy of the same scene.
    engine.Scenes().LoadScene("second", LoadSceneMode::Single);
    engine.Step(0.1);
    EXPECT_EQ(engine.Scenes().SceneCount(), 1);
    EXPECT_FALSE(first) << "objects of replaced scenes are destroyed";
    EXPECT_TRUE(engine.FindFirstActiveComponent<Marker>());
}

TEST_F(SceneFixture, ANameOutsideTheBuildListIsRefusedWithAnErrorLine) {
    auto op = engine.Scenes().LoadScene("nowhere", LoadSceneMode::Additive);
    // The refusal comes immediately, without a Step. The Step further down only confirms that
    // nothing was queued.
    EXPECT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Failed());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Scene 'nowhere' couldn't be loaded"));
    engine.Step(0.1);
    EXPECT_EQ(engine.Scenes().SceneCount(), 0);
}

TEST_F(SceneFixture, MalformedSceneFileIsReportedWithItsNameAndLoadsNothing) {
    auto op = engine.Scenes().LoadScene("broken");
    // Unlike an unknown name, a broken file is noticed only when the load is carried out, so the
    // failure is checked after a frame.
    engine.Step(0.1);
    EXPECT_TRUE(op->Failed());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "broken.scene.json"));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "malformed JSON"));
    EXPECT_EQ(engine.Scenes().SceneCount(), 0);
}

// Each case: one bad object next to a good one; the good one still loads.
TEST_F(SceneFixture, BadEntriesAreReportedWithThePlaceAndTheRestLoads) {
    struct Case {
        const char* badObject;
        // Searched for as a part of a logged error line, so the scene prefix in front of it can be
        // left out here.
        const char* expected;
    };
    // The expected texts give the place as object > component > field. For instance, the
    // misspelled "speeed" is reported under "Bad > MenuController > speeed". An object without a
    // name is given by its index, objects[0].
    const Case cases[] = {
        {R"({"name": "Bad", "components": [{"type": "NoSuchType"}]})",
         "Bad > NoSuchType: unknown component type 'NoSuchType'"},
        {R"({"name": "Bad", "components": [{"type": "MenuController", "fields": {"speeed": 1}}]})",
         "Bad > MenuController > speeed: unknown field 'speeed' of MenuController"},
        {R"({"name": "Bad", "components": [{"type": "MenuController", "fields": {"speed": "fast"}}]})",
         "Bad > MenuController > speed: expected a number"},
        {R"({"name": "Bad", "components": [{"type": "MenuController", "fields": {"count": 1.5}}]})",
         "Bad > MenuController > count: expected an integer"},
        {R"({"name": "Bad", "components": [{"type": "MenuController", "fields": {"panel": "Missing"}}]})",
         "Bad > MenuController > panel: no object or id 'Missing'"},
        {R"({"name": "Bad", "components": [{"type": "MenuController", "fields": {"button": "Good"}}]})",
         "Bad > MenuController > button: object 'Good' has no component of the field's type"},
        {R"({"name": "Bad", "components": [{"type": "Clicker", "fields": {"onClick": [{"target": "Good", "operation": "Nope"}]}}]})",
         "Bad > Clicker > onClick: no component of 'Good' has an operation 'Nope'"},
        {R"({"name": "Bad", "components": [{"type": "Clicker", "fields": {"onClick": [{"target": "Bad", "component": "MenuController", "operation": "Open"}]}}]})",
         "object 'Bad' has no MenuController"},
        // Beyond the float range: no float holds these, so they are refused rather than cast.
        {R"({"name": "Bad", "components": [{"type": "MenuController", "fields": {"speed": 1e39}}]})",
         "Bad > MenuController > speed: number 1e+39 is out of range"},
        {R"({"name": "Bad", "components": [{"type": "Transform", "fields": {"localPosition": [0, -1e39, 0]}}]})",
         "Bad > Transform > localPosition: expected a Vector3, element 1: number -1e+39 is out of range"},
        {R"({"name": "Bad", "components": [{"type": "Transform", "fields": {"localScale": {"x": 1e300}}}]})",
         "Bad > Transform > localScale: expected a Vector3, key \"x\" does not fit"},
        {R"({"name": "Bad", "components": [{"type": "MenuController", "fields": {"tint": [1, 1, 4e38]}}]})",
         "Bad > MenuController > tint: expected a Color, element 2: number 4e+38 is out of range"},
        {R"({"components": []})", "objects[0]: an object needs a \"name\" text"},
        {R"({"name": "Bad", "activ": false})", "Bad: unknown key \"activ\""},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        log->Clear();
        // A new name for each case (case0, case1 and so on) keeps the sources apart and lets the
        // prefix check below recognise its own scene.
        std::string name = "case" + std::to_string(index++);
        // The bad object stands before the good one, so the cases that refer to "Good" also need
        // references to be resolved after all objects exist.
        engine.Scenes().AddSceneSource(
            name,
            std::string(R"({"objects": [)") + c.badObject +
                R"(, {"name": "Good", "components": [{"type": "MenuController", "fields": {"title": "ok", "panel": "Good"}}]}]})");
        // A single load removes the previous case's scene. With an additive load, FindObject below
        // could return the "Good" of an earlier case.
        engine.Scenes().LoadScene(name, LoadSceneMode::Single);
        engine.Step(0.1);
        auto errors = log->Messages(LogLevel::Error);
        ASSERT_FALSE(errors.empty());
        // The first error must name the scene and its source. A source added from memory has no
        // file, so its name appears in angle brackets, as in "Scene 'case0' (<case0>): ".
        EXPECT_NE(errors.front().find("Scene '" + name + "' (<" + name + ">): "), std::string::npos)
            << errors.front();
        EXPECT_TRUE(log->Contains(LogLevel::Error, c.expected)) << errors.front();
        auto good = engine.FindObject("Good");
        ASSERT_TRUE(good);
        auto menu = good->GetComponent<MenuController>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title, "ok");
        EXPECT_EQ(menu->panel, good);
    }
}
