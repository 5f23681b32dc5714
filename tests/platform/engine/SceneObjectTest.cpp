/*
 * Pins down the life cycle of objects and components: when the hooks run, what being inactive
 * holds back, how destruction is deferred, and how lookups and transforms follow the hierarchy.
 * Small components append a line to the shared Trace() list from their hooks, and each test
 * compares that list in exact order. SetActive, AddComponent and SetParent act at once, while
 * Start, Update and destruction happen inside engine.Step. For this reason many checks come in
 * pairs, one before a Step and one after it.
 */
#include "EngineTestSupport.h"
#include "platform/engine/Application.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

#include <algorithm>
#include <functional>

using namespace EngineTest;

namespace {

// Puts the object's name in front of each traced hook, so lines of several objects can be told
// apart. Updates are counted rather than traced, which keeps the expected lists independent of the
// number of frames stepped.
class Hooks : public Component {
public:
    void OnCreate() override { Trace().push_back(Name() + ".create"); }
    // Without a co_await or co_return this is an ordinary function: the body runs in the call, and
    // the empty Routine leaves nothing to resume.
    Routine Start() override {
        Trace().push_back(Name() + ".start");
        return {};
    }
    void Update() override { ++updates; }
    void OnDestroy() override { Trace().push_back(Name() + ".destroy"); }
    void OnApplicationFocus(bool hasFocus) override {
        Trace().push_back(Name() + (hasFocus ? ".focus" : ".blur"));
    }
    void OnApplicationPause(bool isPaused) override {
        Trace().push_back(Name() + (isPaused ? ".pause" : ".resume"));
    }
    int updates = 0;
};

// The unnamed namespace keeps this type separate from the class of the same name in
// SceneLoadTest.cpp.
class Marker : public Component {};
class SpecialMarker : public Marker {};

// Throws while being created. Each later hook leaves a "failed." line, so a call after the failure
// would break the exact trace comparison.
class FailingCreate : public Component {
public:
    void OnCreate() override { throw std::runtime_error("[ERROR] set-up failed"); }
    Routine Start() override {
        Trace().push_back("failed.start");
        return {};
    }
    void Update() override { Trace().push_back("failed.update"); }
    void OnDestroy() override { Trace().push_back("failed.destroy"); }
};

} // namespace

TEST_F(EngineFixture, DestroyIsDeferredToTheEndOfTheFrameAndRefsTurnFalse) {
    auto parent = engine.CreateObject("parent");
    auto child = engine.CreateObject("child");
    child->SetParent(parent);
    auto hooks = child->AddComponent<Hooks>();
    engine.Step(0.1);

    // Destroy only marks the object. It and both references stay usable until the Step below ends
    // its frame.
    parent->Destroy();
    EXPECT_TRUE(parent) << "still there until the frame ends";
    EXPECT_TRUE(hooks);
    EXPECT_TRUE(parent->IsDestroying());
    engine.Step(0.1);
    EXPECT_FALSE(parent);
    EXPECT_FALSE(child) << "children go with their parent";
    EXPECT_FALSE(hooks);
    // A reference to something destroyed can be asked in three ways: Get() gives null, a
    // comparison with nullptr is true, and -> throws instead of dereferencing.
    EXPECT_EQ(hooks.Get(), nullptr);
    EXPECT_THROW((void)hooks->updates, MissingReferenceException);
    EXPECT_TRUE(hooks == nullptr);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"child.create", "child.start", "child.destroy"}));
    EXPECT_EQ(engine.Scenes().ActiveScene().ObjectCount(), 0u);
}

TEST_F(EngineFixture, InactiveObjectsWaitForActivationAndSkipUpdates) {
    auto object = engine.CreateObject("obj");
    // The object must be hidden before the component is added, because on an active object
    // OnCreate runs within AddComponent.
    object->SetActive(false);
    auto hooks = object->AddComponent<Hooks>();
    engine.Step(0.1);
    EXPECT_TRUE(Trace().empty()) << "no OnCreate on an inactive object";

    object->SetActive(true);
    // Checked before the next Step: the held-back OnCreate runs inside SetActive(true) itself.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"obj.create"}));
    engine.Step(0.1);
    EXPECT_EQ(hooks->updates, 1);

    // A hidden parent hides the child.
    auto parent = engine.CreateObject("parent");
    object->SetParent(parent);
    parent->SetActive(false);
    // ActiveSelf is the object's own switch and stays true. ActiveInHierarchy also takes the
    // parents into account, and it decides whether Update runs.
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_FALSE(object->ActiveInHierarchy());
    engine.Step(0.1);
    EXPECT_EQ(hooks->updates, 1);
    parent->SetActive(true);
    engine.Step(0.1);
    EXPECT_EQ(hooks->updates, 2);
}

namespace {
// Runs fn in its Start (to activate another object from inside the Start step).
class StartAction : public Component {
public:
    // Has to be set before the frame that runs Start, since calling an empty std::function throws.
    // Assigning it right after AddComponent is early enough.
    std::function<void()> fn;
    Routine Start() override {
        fn();
        return {};
    }
};
} // namespace

// Covers a component that was created but hidden before its Start came due. Whichever way it
// becomes active again, its Start must neither be lost nor fall behind the Start of components
// created later.
TEST_F(EngineFixture, AComponentHiddenBeforeItsStartStartsOnceActivatedWhicheverWay) {
    enum class Route { Itself, Parent, NewParent, AnotherStart };
    for (Route route : {Route::Itself, Route::Parent, Route::NewParent, Route::AnotherStart}) {
        SCOPED_TRACE(static_cast<int>(route));
        Trace().clear();
        auto hiddenParent = engine.CreateObject("hiddenParent");
        auto activeParent = engine.CreateObject("activeParent");
        auto object = engine.CreateObject("waiter");
        object->SetParent(hiddenParent);
        object->AddComponent<Hooks>(); // created now, Start due next frame
        // The first route hides the object itself under an active parent. The other three hide the
        // parent and leave the object's own switch on.
        if (route == Route::Itself) {
            object->SetParent(activeParent);
            object->SetActive(false);
        } else {
            hiddenParent->SetActive(false);
        }
        // Several frames pass, not just one, to show that Start stays pending as long as the
        // object is hidden.
        for (int i = 0; i < 3; ++i) {
            engine.Step(0.1);
        }
        EXPECT_EQ(Trace(), (std::vector<std::string>{"waiter.create"}));

        auto later = engine.CreateObject("later");
        switch (route) {
        case Route::Itself:
            object->SetActive(true);
            break;
        case Route::Parent:
            hiddenParent->SetActive(true);
            break;
        case Route::NewParent:
            object->SetParent(activeParent);
            break;
        // Here the activation happens during a Start step. StartAction traces nothing itself, so
        // the expected list is the same for all routes.
        case Route::AnotherStart:
            later->AddComponent<StartAction>()->fn = [&] { hiddenParent->SetActive(true); };
            engine.Step(0.1); // the activation happens after the waiter was passed over
            break;
        }
        // Added only after the activation, so the waiter is the older component and has to start
        // first.
        later->AddComponent<Hooks>();
        engine.Step(0.1);
        EXPECT_EQ(Trace(),
                  (std::vector<std::string>{"waiter.create", "later.create", "waiter.start", "later.start"}))
            << "the waiter starts, and before components created after it";

        // The waiter is always a child of one of the two parents and goes with it. The destroy
        // lines this produces are removed by the Trace().clear() of the next round.
        for (auto& o : {hiddenParent, activeParent, later}) {
            o->Destroy();
        }
        engine.Step(0.1);
    }
}

TEST_F(EngineFixture, FindFirstActiveComponentSearchesActiveObjectsOfLoadedScenesInOrder) {
    EXPECT_FALSE(engine.FindFirstActiveComponent<Marker>());
    auto hidden = engine.CreateObject("hidden");
    hidden->AddComponent<Marker>();
    hidden->SetActive(false);
    EXPECT_FALSE(engine.FindFirstActiveComponent<Marker>()) << "inactive objects are not searched";

    auto root = engine.CreateObject("root");
    auto grandchild = engine.CreateObject("grandchild");
    auto child = engine.CreateObject("child");
    child->SetParent(root);
    grandchild->SetParent(child);
    // The only active match so far sits two levels below root, and it is found through its base
    // type. Once child gets a Marker of its own, that one wins, because a parent is visited before
    // its children.
    auto special = grandchild->AddComponent<SpecialMarker>();
    EXPECT_EQ(engine.FindFirstActiveComponent<Marker>(), special) << "derived types match";
    auto plain = child->AddComponent<Marker>();
    EXPECT_EQ(engine.FindFirstActiveComponent<Marker>(), plain) << "hierarchy order: parent before child";
    EXPECT_EQ(engine.FindFirstActiveComponent<SpecialMarker>(), special);
    EXPECT_EQ(engine.FindObject("grandchild"), grandchild);
    // The path is relative to root and leaves out root's own name.
    EXPECT_EQ(root->FindChild("child/grandchild"), grandchild);
}

TEST_F(EngineFixture, AFailedCreationStopsOnlyThatComponent) {
    auto object = engine.CreateObject("obj");
    // The exception does not leave AddComponent. The caller still gets a reference, and the
    // failure shows in HasFailed and in the log.
    auto failing = object->AddComponent<FailingCreate>();
    auto hooks = object->AddComponent<Hooks>();
    EXPECT_TRUE(failing->HasFailed());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "[ERROR] set-up failed"));
    engine.Step(0.1);
    EXPECT_EQ(hooks->updates, 1);
    // Together with the Step and the Destroy, this offers the failed component each kind of call
    // it could still receive. Only Hooks may answer, so the trace holds no "failed." line.
    engine.NotifyApplicationFocus(false);
    object->Destroy();
    engine.Step(0.1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"obj.create", "obj.start", "obj.blur", "obj.destroy"}));
}

TEST_F(EngineFixture, FocusAndPauseReachCreatedComponentsOfActiveObjects) {
    engine.CreateObject("a")->AddComponent<Hooks>();
    auto hidden = engine.CreateObject("b");
    hidden->SetActive(false);
    // Added to a hidden object, so it is never created and gets none of the three notifications.
    // No line of "b" may appear in the trace.
    hidden->AddComponent<Hooks>();
    engine.NotifyApplicationPause(true);
    engine.NotifyApplicationFocus(false);
    engine.NotifyApplicationPause(false);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a.create", "a.pause", "a.blur", "a.resume"}));
    EXPECT_FALSE(Application::IsFocused());
    EXPECT_FALSE(Application::IsPaused());
}

TEST_F(EngineFixture, DestroyingOneComponentKeepsTheObject) {
    auto object = engine.CreateObject("obj");
    auto hooks = object->AddComponent<Hooks>();
    auto marker = object->AddComponent<Marker>();
    hooks->Destroy();
    // The request is refused with a warning and the transform stays, which is why two components
    // are counted at the end.
    object->GetTransform().Destroy();
    engine.Step(0.1);
    EXPECT_FALSE(hooks);
    EXPECT_TRUE(marker);
    EXPECT_TRUE(object);
    EXPECT_EQ(object->ComponentCount(), 2u) << "transform and marker";
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Transform can't be destroyed"));
}

TEST_F(EngineFixture, ADerivedTransformReplacesTheObjectsTransform) {
    class Rect : public Transform {};
    auto parent = engine.CreateObject("parent");
    auto object = engine.CreateObject("obj");
    object->SetParent(parent);
    object->GetTransform().SetLocalPosition({1, 2, 3});
    // Refers to the transform the object was created with, to show later that the replaced one is
    // really destroyed.
    Ref<Transform> old(&object->GetTransform());
    // The replacement takes effect within AddComponent: the new transform already has the old
    // position and parent before any Step.
    auto rect = object->AddComponent<Rect>();
    EXPECT_EQ(&object->GetTransform(), rect.Get());
    EXPECT_EQ(rect->LocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(rect->Parent(), &parent->GetTransform());
    engine.Step(0.1);
    EXPECT_FALSE(old);
}

TEST_F(EngineFixture, TransformComposesThePoseThroughParents) {
    auto parent = engine.CreateObject("parent");
    auto child = engine.CreateObject("child");
    child->SetParent(parent);
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 0, 90});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    child->GetTransform().SetLocalPosition({1, 0, 0});
    // The child's (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees about z to (0, 2, 0)
    // and moved by the parent's position to (10, 2, 0).
    Vector3 p = child->GetTransform().Position();
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    // A point of the child's space: its own pose, then the parent's scale, rotation and position.
    Vector3 point = child->GetTransform().TransformPoint({0, 1, 0});
    // The point (0, 1, 0) becomes (1, 1, 0) through the child's pose, (2, 2, 0) by the scale, (-2,
    // 2, 0) by the rotation and (8, 2, 0) by the position.
    EXPECT_NEAR(point.x, 8.0f, 1e-5f);
    EXPECT_NEAR(point.y, 2.0f, 1e-5f);
    EXPECT_NEAR(point.z, 0.0f, 1e-5f);
    // A cycle is refused.
    parent->SetParent(child);
    EXPECT_FALSE(parent->Parent());
}

TEST_F(EngineFixture, EnableAndDisableFollowActivityInTheHierarchy) {
    struct Activity : Component {
        void OnCreate() override { Trace().push_back("create"); }
        void OnEnable() override { Trace().push_back("enable"); }
        void OnDisable() override { Trace().push_back("disable"); }
        void OnDestroy() override { Trace().push_back("destroy"); }
    };
    auto parent = engine.CreateObject("parent");
    auto object = engine.CreateObject("obj");
    object->SetParent(parent);
    // Adding to an active object gives "create" and "enable" at once. After that, only a change of
    // the activity in the hierarchy adds a line: hiding the parent of an already hidden object and
    // activating the object under a hidden parent both add nothing.
    object->AddComponent<Activity>();
    parent->SetActive(false);
    parent->SetActive(true);
    object->SetActive(false);
    parent->SetActive(false);
    object->SetActive(true); // still hidden by the parent
    parent->SetActive(true);
    // An enabled component is disabled before it is destroyed, which gives the last two lines.
    object->Destroy();
    engine.Step(0.1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"create", "enable", "disable", "enable", "disable", "enable",
                                                 "disable", "destroy"}));
}

TEST_F(EngineFixture, GetComponentInChildrenSearchesDepthFirstAndSkipsInactiveUnlessAsked) {
    struct Probe : Component {};
    auto root = engine.CreateObject("root");
    auto hidden = engine.CreateObject("hidden");
    auto deep = engine.CreateObject("deep");
    auto later = engine.CreateObject("later");
    hidden->SetParent(root);
    deep->SetParent(hidden);
    later->SetParent(root);
    auto inDeep = deep->AddComponent<Probe>();
    auto inLater = later->AddComponent<Probe>();
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), inDeep) << "depth first, in child order";
    hidden->SetActive(false);
    // Skipping hidden skips its whole subtree, so the match in deep is passed over although deep's
    // own switch is on.
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), inLater);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), inDeep);
    // The object the search starts from is held to the same rule: an inactive start finds nothing.
    EXPECT_FALSE(hidden->GetComponentInChildren<Probe>());
    auto own = root->AddComponent<Probe>();
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), own) << "the object's own component first";
}

TEST_F(EngineFixture, DestroyCallbacksRunOnceForTheWholeSubtreeAfterOnDestroy) {
    struct Noting : Component {
        void OnDestroy() override { Trace().push_back("OnDestroy " + Name()); }
    };
    auto parent = engine.CreateObject("parent");
    auto child = engine.CreateObject("child");
    child->SetParent(parent);
    parent->AddComponent<Noting>();
    child->AddComponent<Noting>();
    parent->AddDestroyCallback([] { Trace().push_back("callback parent 1"); });
    parent->AddDestroyCallback([] { Trace().push_back("callback parent 2"); });
    child->AddDestroyCallback([] { Trace().push_back("callback child"); });
    parent->Destroy();
    // A second request for the same object must not run anything twice. The extra Step at the end
    // would reveal a late repetition.
    parent->Destroy();
    EXPECT_TRUE(Trace().empty()) << "deferred to the end of the frame";
    engine.Step(0.1);
    engine.Step(0.1);
    // OnDestroy runs for the whole subtree first, parent before child. Only then do the callbacks
    // run, in the order they were added for each object.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"OnDestroy parent", "OnDestroy child", "callback parent 1",
                                                 "callback parent 2", "callback child"}));
}

// Each object's OnDestroy destroys the next one: a frame follows such a chain for 64 rounds and
// leaves the rest to the next frame, so a chain that never ends cannot hold a frame forever.
TEST_F(EngineFixture, ADestructionChainLongerThanTheCapGoesOnInTheNextFrame) {
    struct Link : Component {
        Ref<SceneObject> next;
        void OnDestroy() override {
            // The check is needed because the last link has no successor, and in the ring the next
            // object may already be gone, where -> would throw.
            if (next) {
                next->Destroy();
            }
        }
    };
    std::vector<Ref<SceneObject>> chain;
    for (int i = 0; i < 70; ++i) {
        chain.push_back(engine.CreateObject("link" + std::to_string(i)));
        chain.back()->AddComponent<Link>();
    }
    // Writing the bound as i + 1 < size leaves the last link without a successor and cannot
    // underflow.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        chain[i]->GetComponent<Link>()->next = chain[i + 1];
    }
    const auto alive = [&] {
        return std::count_if(chain.begin(), chain.end(), [](const Ref<SceneObject>& o) { return bool(o); });
    };
    chain.front()->Destroy();
    engine.Step(0.1);
    // One link goes per round, so links 0 to 63 are destroyed in this frame and 6 remain. The
    // OnDestroy of link 63 has requested the destruction of link 64, which the next frame carries
    // out along with the rest.
    EXPECT_EQ(alive(), 70 - 64);
    EXPECT_TRUE(chain[64]);
    engine.Step(0.1);
    EXPECT_EQ(alive(), 0);

    // A ring: destroying what is already going is a no-op, so it ends within the frame.
    auto a = engine.CreateObject("a");
    auto b = engine.CreateObject("b");
    a->AddComponent<Link>()->next = b;
    b->AddComponent<Link>()->next = a;
    a->Destroy();
    engine.Step(0.1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}
