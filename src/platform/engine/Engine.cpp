/*
 * Runs the frame loop and keeps the lists it works on in Engine::Impl. Step advances the clock and
 * then goes through posted work, services, scene loads, Start, Update, callbacks, timers, routines
 * and destruction. A component enters through RegisterComponent and RunCreate, waits in
 * pendingStart, joins updatables if it wants updates, and leaves when it is marked dead, dropped
 * from the lists and freed, in that order. Hooks run under a catch that logs, so one failure
 * doesn't end the frame. Posts and timers are guarded by mutexes; the component and routine lists
 * have no lock and belong to the main thread.
 */
#include "platform/engine/Engine.h"

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineInternals.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadScheduler.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/rx/QueueScheduler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>

namespace Platform::Runtime {

namespace {
// Claimed by the constructor with a compare-exchange and cleared at the end of the destructor's
// body.
std::atomic<Engine*> currentEngine{nullptr};

template <class F>
void Guarded(std::string_view where, F&& f) {
    try {
        f();
    } catch (...) {
        EngineInternals::ReportException(where, std::current_exception());
    }
}

// A hook of one component (or, without one, of one object).
template <class F>
void Guarded(std::string_view where, const Component* component, const SceneObject* object, F&& f) {
    try {
        f();
    } catch (...) {
        EngineInternals::ReportException(where, std::current_exception(), component, object);
    }
}

// ZIMBLE_ASSETS_DIR is taken as it is, while ZIMBLE_SOURCE_DIR gets "assets" appended: /work/game
// becomes /work/game/assets. An empty variable counts as unset, and the last resort is relative to
// the working directory.
std::filesystem::path DefaultAssetsRoot() {
    if (const char* dir = std::getenv("ZIMBLE_ASSETS_DIR"); dir && *dir) {
        return dir;
    }
    if (const char* src = std::getenv("ZIMBLE_SOURCE_DIR"); src && *src) {
        return std::filesystem::path(src) / "assets";
    }
    return "assets";
}

// Callbacks that may be added or removed while they run. Entries have stable addresses and are
// called in place (no copy per frame); removal marks them and the list is compacted lazily.
struct CallbackList {
    struct Entry {
        std::uint64_t Id;
        std::function<void()> Fn;
        bool Removed = false;
    };
    std::vector<std::unique_ptr<Entry>> entries;
    // Holds just the entries not marked as removed, so removing an id twice finds nothing the
    // second time.
    std::unordered_map<std::uint64_t, Entry*> byId;
    std::uint64_t lastId = 0;
    std::size_t removed = 0;
    // A depth and not a flag, so that a nested Run leaves compaction to the outermost one.
    int iterating = 0;

    FrameServiceId Add(std::function<void()> fn) {
        // Ids start at 1. The entry lives on the heap, so growth of the vector during Run doesn't
        // move the function being called.
        auto entry = std::make_unique<Entry>(Entry{++lastId, std::move(fn)});
        byId.emplace(lastId, entry.get());
        entries.push_back(std::move(entry));
        return FrameServiceId{lastId};
    }
    void Remove(FrameServiceId id) {
        auto it = byId.find(id.Value);
        if (it == byId.end()) {
            return;
        }
        it->second->Removed = true;
        byId.erase(it);
        ++removed;
        // Outside a Run the list is compacted once more than half is marked: of 10 entries, 5
        // removals leave it alone and the sixth compacts it. During a Run erasing would shift the
        // indices being walked.
        if (!iterating && removed * 2 > entries.size()) {
            Compact();
        }
    }
    void Compact() {
        std::erase_if(entries, [](const std::unique_ptr<Entry>& e) { return e->Removed; });
        removed = 0;
    }
    // The pointer leads into the entry itself, so it is valid only until that entry is compacted
    // away or cleared.
    std::function<void()>* Last() {
        if (entries.empty() || entries.back()->Removed) {
            return nullptr;
        }
        return &entries.back()->Fn;
    }
    void Clear() {
        entries.clear();
        byId.clear();
        removed = 0;
    }
    void Run(std::string_view where) {
        ++iterating;
        // The count is fixed first, so callbacks added during the run wait for the next one.
        // Removed is tested just before each call, so one removed by an earlier callback is
        // skipped at once.
        const std::size_t n = entries.size();
        for (std::size_t i = 0; i < n; ++i) {
            Entry* e = entries[i].get();
            if (!e->Removed) {
                Guarded(where, e->Fn);
            }
        }
        --iterating;
        if (!iterating && removed > 0) {
            Compact();
        }
    }
};

struct RoutineEntry {
    RoutineId Id;
    // Null once the routine has finished; CompactRoutines then drops the entry.
    Routine::Handle Handle;
    SceneObject* Owner = nullptr;
    // Outlasts the owner, so a failure report can check it before using the raw pointers beside
    // it.
    std::shared_ptr<LifeToken> OwnerLife;
    const Component* OwnerComponent = nullptr;
    // True while the coroutine is on the stack. Its frame must not be destroyed then, so a stop
    // request only sets Stop and Resume finishes it afterwards.
    bool Running = false;
    bool Stop = false;
};

struct Timer {
    TimerId Id;
    // The frame in which the timer was scheduled; it runs in a later one, even with no delay.
    long long Frame;
    std::function<void()> Fn;
};

} // namespace

struct Engine::Impl {
    Engine* engine = nullptr;

    std::mutex postMutex;
    std::vector<std::function<void()>> posted;
    // Set with the first post of a frame: most frames have none and skip the lock.
    std::atomic<bool> hasPosted{false};

    CallbackList frameServices;
    CallbackList frameCallbacks;

    // Timers by (due time, sequence).
    mutable std::mutex timerMutex;
    // The id in the key breaks ties, so timers due at the same time run in the order scheduled:
    // (2.5, 7) comes before (2.5, 8).
    std::map<std::pair<double, std::uint64_t>, Timer> timers;
    // Leads from an id to its key in timers. Both maps must change together under timerMutex,
    // since RunDueTimers and CancelTimer use the result of the second lookup unchecked.
    std::unordered_map<std::uint64_t, std::pair<double, std::uint64_t>> timerKeys;
    std::uint64_t lastTimer = 0;
    // Due time of the earliest timer (infinite when none), so frames with nothing due skip the lock.
    std::atomic<double> nextDue{std::numeric_limits<double>::infinity()};

    std::vector<Component*> all;
    std::vector<Component*> updatables;
    std::vector<Ref<Component>> pendingStart;
    // pendingStart begins with this many components found waiting for their object's activation;
    // they are looked at again only once an object has become active or been destroyed.
    std::size_t waitingStart = 0;
    bool recheckWaiting = false;
    // Refs, so that something destroyed before its turn reads as null instead of dangling.
    std::vector<Ref<SceneObject>> objectQueue;
    std::vector<Ref<Component>> componentQueue;
    std::vector<std::unique_ptr<Component>> graveyard;

    std::vector<std::unique_ptr<RoutineEntry>> routines;
    std::uint64_t lastRoutine = 0;
    int routineIterating = 0;

    bool focused = true;
    bool appPaused = false;
    bool shuttingDown = false;
    bool stepping = false;

    // Call with timerMutex held after timers changed.
    void NoteTimers() {
        nextDue.store(timers.empty() ? std::numeric_limits<double>::infinity() : timers.begin()->first.first);
    }

    void CompactRoutines() {
        // ResumeRoutines walks by index and StartOwned holds a reference to its entry, so nothing
        // is erased until the last of them is through.
        if (routineIterating == 0) {
            std::erase_if(routines, [](const std::unique_ptr<RoutineEntry>& r) { return !r->Handle; });
        }
    }

    static void ReportRoutineFailure(const RoutineEntry& r, std::exception_ptr error) {
        // The component and object only while the owner lives (a routine may outlive neither).
        const bool ownerAlive = r.OwnerLife && r.OwnerLife->Alive.load();
        EngineInternals::ReportException("routine", std::move(error), ownerAlive ? r.OwnerComponent : nullptr,
                                         ownerAlive ? r.Owner : nullptr);
    }

    void Finish(RoutineEntry& r) {
        if (!r.Handle) {
            return;
        }
        auto& promise = r.Handle.promise();
        // A routine that was stopped ends silently, even if it holds an exception.
        if (promise.Exception && !r.Stop) {
            ReportRoutineFailure(r, promise.Exception);
        }
        // The handle is cleared before the frame is destroyed: destructors of the routine's locals
        // may come back here, for instance by stopping routines, and then find this entry already
        // finished.
        auto handle = std::exchange(r.Handle, nullptr);
        handle.destroy();
    }

    // Resumes the innermost routine if its wait is over; false when it is still waiting.
    void Resume(RoutineEntry& r, bool force) {
        auto leaf = r.Handle;
        // A routine awaiting another is held up by the innermost one, so that one's wait is tested
        // and that one is resumed.
        while (leaf.promise().Child) {
            leaf = leaf.promise().Child;
        }
        auto& p = leaf.promise();
        // StartOwned forces the first run, which has no wait to test.
        if (!force) {
            long long frame = engine->clock.FrameCount();
            bool ready = false;
            switch (p.Wait) {
            case RoutineDetail::WaitKind::None:
                ready = true;
                break;
            case RoutineDetail::WaitKind::Frame:
                ready = frame > p.WaitFrame;
                break;
            case RoutineDetail::WaitKind::Seconds:
                // Both conditions must hold, so a wait of zero seconds still takes a frame: with
                // WaitFrame 10 it is over in frame 11 at the earliest.
                ready = frame > p.WaitFrame && engine->clock.Time() >= p.WaitTime;
                break;
            case RoutineDetail::WaitKind::Operation:
                ready = !p.WaitOperation || p.WaitOperation->IsDone();
                break;
            case RoutineDetail::WaitKind::Until:
                try {
                    ready = !p.WaitCondition || p.WaitCondition();
                } catch (...) {
                    ReportRoutineFailure(r, std::current_exception());
                    // The failure has just been reported; Stop keeps Finish from reporting
                    // anything further. The whole routine ends, not only the innermost part.
                    r.Stop = true;
                    Finish(r);
                    return;
                }
                break;
            }
            if (!ready) {
                return;
            }
        }
        // The old wait is cleared before resuming, because the routine may set its next wait
        // during the resume and clearing later would wipe that out.
        p.Wait = RoutineDetail::WaitKind::None;
        p.WaitOperation.reset();
        p.WaitCondition = nullptr;
        r.Running = true;
        leaf.resume();
        r.Running = false;
        // Also catches a stop requested while the coroutine was running, which KillRoutines could
        // only mark.
        if (r.Stop || r.Handle.done()) {
            Finish(r);
        }
    }

    void KillRoutines(const std::function<bool(const RoutineEntry&)>& match) {
        for (auto& r : routines) {
            if (r->Handle && match(*r)) {
                r->Stop = true;
                if (!r->Running) {
                    Finish(*r);
                }
            }
        }
        CompactRoutines();
    }

    // Call after MarkDead and before the components are freed: the test reads each component
    // through its raw pointer.
    void RemoveDeadComponents() {
        auto dead = [](Component* c) { return !c->IsAlive(); };
        std::erase_if(all, dead);
        std::erase_if(updatables, dead);
        recheckWaiting = true; // the dead leave pendingStart on the next Start step
    }
};

// ---- Engine ----------------------------------------------------------------------------------

Engine::Engine() : impl(std::make_unique<Impl>()), mainThread(std::this_thread::get_id()) {
    Engine* expected = nullptr;
    // Done before any shared state is touched, so a refused second engine leaves the first one's
    // link, registry and scheduler as they were.
    if (!currentEngine.compare_exchange_strong(expected, this)) {
        throw std::logic_error("An Engine already exists; only one may exist at a time.");
    }
    impl->engine = this;
    // Shared with the main-thread scheduler, which may outlive the engine; the destructor nulls
    // the pointer inside it under the link's mutex.
    link = std::make_shared<EngineLink>();
    link->engine = this;
    scenes = std::make_unique<SceneManager>(*this);
    resources = std::make_unique<ResourceLoader>();
    SetAssetsRoot(DefaultAssetsRoot());
    // The registry belongs to the EngineContext, so it may already hold Transform from an earlier
    // engine.
    if (!ComponentRegistry::Global().FindByType(typeid(Transform))) {
        Transform::Register(ComponentRegistry::Global());
    }
    ApplicationDetail::SetFocused(true);
    ApplicationDetail::SetPaused(false);
    Rx::Scheduler::SetMainThread(std::make_shared<MainThreadScheduler>(link));
}

Engine::~Engine() {
    impl->shuttingDown = true;
    // Objects first: their OnDestroy may still use the scheduler and the per-frame stream.
    scenes->UnloadAll();
    {
        std::lock_guard lock(link->mutex);
        link->engine = nullptr;
    }
    Rx::Scheduler::SetMainThread(nullptr);
    // Marked dead, dropped from the lists, then freed. Freeing first would leave the lists with
    // pointers to memory that is gone.
    for (auto& c : impl->graveyard) {
        c->MarkDead();
    }
    impl->RemoveDeadComponents();
    impl->graveyard.clear();
    impl->KillRoutines([](const RoutineEntry&) { return true; });
    {
        std::lock_guard lock(impl->timerMutex);
        impl->timers.clear();
        impl->timerKeys.clear();
        impl->NoteTimers();
    }
    impl->frameCallbacks.Clear();
    impl->frameServices.Clear();
    // Cleared after the lists are emptied, so that destructors run by the lines above can still
    // reach Engine::Current().
    currentEngine.store(nullptr);
}

Engine& Engine::Current() {
    Engine* engine = currentEngine.load();
    if (!engine) {
        throw std::logic_error("No Engine exists.");
    }
    return *engine;
}

Engine* Engine::CurrentOrNull() {
    return currentEngine.load();
}

void Engine::SetAssetsRoot(const std::filesystem::path& root) {
    scenes->SetScenesDirectory(root / "scenes");
    resources->SetRoot(root / "Resources");
}

void Engine::Step(double deltaSeconds) {
    // The lists are being walked in the middle of a frame, so a nested frame is refused and the
    // clock doesn't move.
    if (impl->stepping) {
        Log::Error("Engine::Step was called from inside a frame; ignored.");
        return;
    }
    impl->stepping = true;
    // Lowers the flag on any way out, including an exception; otherwise later calls would be
    // refused too.
    struct StepEnd {
        bool& flag;
        ~StepEnd() { flag = false; }
    } stepEnd{impl->stepping};

    // 1. Clock.
    clock.Advance(deltaSeconds);
    const long long frame = clock.FrameCount();

#if defined(ZIMBLE_NO_THREADS)
    // Without threads the pool's work is main-loop work: it runs here, before the posted work.
    Rx::QueueScheduler::Shared()->RunDue();
#endif
    // The order of these steps matters: a component started in this frame also gets its first
    // Update in it, and components marked for destruction are freed last, after the steps that
    // walk raw pointers.
    RunPostedWork();
    RunFrameServices();
    FinishSceneLoads(frame);
    StartNewComponents();
    UpdateComponents();
    RunFrameCallbacks();
    RunDueTimers(frame);
    ResumeRoutines();
    DestroyMarked();
}

// 2. Main-thread work and native messages posted before this step.
void Engine::RunPostedWork() {
    if (impl->hasPosted.load(std::memory_order_acquire)) {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(impl->postMutex);
            // Swapped out under the lock and run after it is released, so the work may call Post
            // itself; what it posts waits for the next step.
            work.swap(impl->posted);
            // Cleared under the same lock in which Post sets it, so no post can slip in between
            // the swap and the clearing and be left unnoticed.
            impl->hasPosted.store(false, std::memory_order_relaxed);
        }
        for (auto& fn : work) {
            Guarded("posted work", fn);
        }
    }
}

// 3. Frame services.
void Engine::RunFrameServices() {
    impl->frameServices.Run("frame service");
}

// 4. Scene loads requested in an earlier frame.
void Engine::FinishSceneLoads(long long frame) {
    Guarded("scene load", [&] { scenes->ProcessLoads(frame); });
}

// 5. Start. Components are kept in place while they wait, so a frame with nothing new to
// start copies nothing.
void Engine::StartNewComponents() {
    auto& pending = impl->pendingStart;
    const std::size_t n = pending.size();
    // With 5 pending of which the first 3 are known to wait for activation, only indices 3 and 4
    // are looked at. After an activation or a removal the walk begins at 0 again.
    const std::size_t from = impl->recheckWaiting ? 0 : std::min(impl->waitingStart, n);
    // Reset before the loop, so an activation caused by a Start below sets it again for the next
    // frame.
    impl->recheckWaiting = false;
    std::size_t kept = from;
    for (std::size_t i = from; i < n; ++i) {
        Component* c = pending[i].Get();
        if (!c || c->started || c->failed) {
            continue;
        }
        if (!c->owner->ActiveInHierarchy()) {
            // Those still waiting slide down over the ones dealt with, keeping their order. From A
            // waiting, B startable, C waiting, C moves to index 1, kept ends at 2 and index 2 is
            // erased.
            if (kept != i) {
                pending[kept] = std::move(pending[i]);
            }
            ++kept;
            continue;
        }
        // Set before Start runs, and the component joins updatables first too: if Start throws, it
        // is not tried again but Update is still called.
        c->started = true;
        if (c->updates) {
            impl->updatables.push_back(c);
        }
        // Start may add components (pending grows): index, never hold references into it.
        Guarded("Start", c, nullptr, [&] {
            Routine routine = c->Start();
            // A plain Start returns an empty routine. Any other is run at once up to its first
            // suspension and belongs to this component from then on.
            if (!routine.IsEmpty()) {
                EngineInternals::StartOwned(*this, std::move(routine), c->owner, c);
            }
        });
    }
    // Those added during the step follow the waiting ones, for the next frame.
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(kept),
                  pending.begin() + static_cast<std::ptrdiff_t>(n));
    impl->waitingStart = kept;
}

// 6. Update.
void Engine::UpdateComponents() {
    auto& list = impl->updatables;
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Read at the component's turn, so one whose object was deactivated by an earlier Update
        // is skipped in the same frame.
        if (c->ownerActive) {
            try {
                c->Update();
            } catch (...) {
                EngineInternals::ReportException("Update", std::current_exception(), c);
            }
        }
    }
}

// 7. Per-frame stream.
void Engine::RunFrameCallbacks() {
    impl->frameCallbacks.Run("frame callback");
}

// 8. Main-thread timers due on the scaled clock, scheduled in an earlier frame.
void Engine::RunDueTimers(long long frame) {
    if (const double now = clock.Time(); impl->nextDue.load() <= now) {
        // The ids are gathered first and the callables run later, since a timer may schedule or
        // cancel others and so change the map.
        std::vector<std::uint64_t> due;
        {
            std::lock_guard lock(impl->timerMutex);
            for (auto it = impl->timers.begin(); it != impl->timers.end() && it->first.first <= now; ++it) {
                // A timer scheduled in frame 10 with no delay has Frame 10, which is not below 10,
                // so it runs in frame 11. This keeps a timer that reschedules itself from running
                // twice in a frame.
                if (it->second.Frame < frame) {
                    due.push_back(it->second.Id.Value);
                }
            }
        }
        for (auto id : due) {
            std::function<void()> fn;
            {
                std::lock_guard lock(impl->timerMutex);
                auto key = impl->timerKeys.find(id);
                if (key == impl->timerKeys.end()) {
                    continue; // cancelled by an earlier timer
                }
                auto it = impl->timers.find(key->second);
                // Taken out and erased before the call, which happens without the lock, so the
                // callable may schedule and cancel freely; cancelling itself finds nothing.
                fn = std::move(it->second.Fn);
                impl->timers.erase(it);
                impl->timerKeys.erase(key);
                impl->NoteTimers();
            }
            Guarded("main-thread timer", fn);
        }
    }
}

// 9. Routines.
void Engine::ResumeRoutines() {
    ++impl->routineIterating;
    // Routines started during this pass have already had their first run in StartOwned, so they
    // are left for the next frame.
    const std::size_t n = impl->routines.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The reference survives growth of the vector, because the entries are allocated one by
        // one.
        RoutineEntry& r = *impl->routines[i];
        if (r.Handle && !r.Running) {
            impl->Resume(r, false);
        }
    }
    --impl->routineIterating;
    impl->CompactRoutines();
}

// 10. Deferred destruction (what OnDestroy destroys goes in the same step).
void Engine::DestroyMarked() {
    // Each round takes what the hooks of the round before have marked. The limit stops hooks that
    // keep marking new things from holding up the frame without end; the rest stays queued for the
    // next frame.
    for (int round = 0; round < 64; ++round) {
        if (impl->objectQueue.empty() && impl->componentQueue.empty() && impl->graveyard.empty()) {
            break;
        }
        // Moved out first, so a hook that queues more destruction appends to the emptied queue and
        // not to the list being walked.
        auto components = std::move(impl->componentQueue);
        impl->componentQueue.clear();
        for (auto& ref : components) {
            Component* c = ref.Get();
            // When the whole object is going, DestroyNow below runs the component's hooks;
            // handling it here as well would be double work.
            if (!c || c->owner->destroying) {
                continue;
            }
            if (c->created && !c->failed) {
                if (c->ownerActive) {
                    Guarded("OnDisable", c, nullptr, [&] { c->OnDisable(); });
                }
                Guarded("OnDestroy", c, nullptr, [&] { c->OnDestroy(); });
            }
            EngineInternals::StopRoutinesOf(*this, *c);
            // The order is fixed: mark dead, drop from the engine's lists, then let the owner free
            // it. The component must not be used after the erase.
            c->MarkDead();
            impl->RemoveDeadComponents();
            std::erase_if(c->owner->components,
                          [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        auto objects = std::move(impl->objectQueue);
        impl->objectQueue.clear();
        for (auto& ref : objects) {
            if (SceneObject* o = ref.Get()) {
                EngineInternals::DestroyNow(*this, *o);
            }
        }
        // Components passed to Retire are freed without OnDisable or OnDestroy being called here.
        if (!impl->graveyard.empty()) {
            for (auto& c : impl->graveyard) {
                c->MarkDead();
            }
            impl->RemoveDeadComponents();
            impl->graveyard.clear();
        }
    }
}

Ref<SceneObject> Engine::CreateObject(std::string name) {
    return Ref<SceneObject>(
        EngineInternals::NewObject(*this, scenes->ActiveScene(), std::move(name), nullptr));
}

namespace {
// Depth first: the object's own components before its children, in order. An inactive object hides
// its whole subtree.
Component* FindIn(SceneObject& object, const std::function<bool(Component&)>& match) {
    if (!object.ActiveInHierarchy()) {
        return nullptr;
    }
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& c = object.ComponentAt(i);
        if (c.IsAlive() && match(c)) {
            return &c;
        }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        if (auto* found = FindIn(object.ChildAt(i), match)) {
            return found;
        }
    }
    return nullptr;
}

// Same walk as FindIn: the object itself is compared before its children, so the shallower one
// wins along a branch.
SceneObject* FindObjectIn(SceneObject& object, std::string_view name) {
    if (!object.ActiveInHierarchy()) {
        return nullptr;
    }
    if (object.Name() == name) {
        return &object;
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        if (auto* found = FindObjectIn(object.ChildAt(i), name)) {
            return found;
        }
    }
    return nullptr;
}
} // namespace

// Scenes are searched in index order and roots in their order within a scene; the first match ends
// the search.
Component* Engine::FindFirstActive(const std::function<bool(Component&)>& match) const {
    for (int s = 0; s < scenes->SceneCount(); ++s) {
        for (const auto& root : scenes->GetSceneAt(s).RootObjects()) {
            if (auto* found = FindIn(*root, match)) {
                return found;
            }
        }
    }
    return nullptr;
}

Ref<SceneObject> Engine::FindObject(std::string_view name) const {
    for (int s = 0; s < scenes->SceneCount(); ++s) {
        for (const auto& root : scenes->GetSceneAt(s).RootObjects()) {
            if (auto* found = FindObjectIn(*root, name)) {
                return Ref<SceneObject>(found);
            }
        }
    }
    return {};
}

void Engine::Post(std::function<void()> fn) {
    if (!fn) {
        return;
    }
    std::lock_guard lock(impl->postMutex);
    impl->posted.push_back(std::move(fn));
    // Set while the lock is still held, which RunPostedWork relies on when it clears the flag.
    impl->hasPosted.store(true, std::memory_order_release);
}

void Engine::PostNativeMessage(std::string objectName, std::string operation, std::string argument) {
    Post([this, objectName = std::move(objectName), operation = std::move(operation),
          argument = std::move(argument)] {
        // Looked up when the message is delivered, not when it is posted, so an object created in
        // between can receive it.
        auto object = FindObject(objectName);
        if (!object) {
            Log::Warning("SendMessage: no active object named '" + objectName + "' to receive '" + operation +
                         "'.");
            return;
        }
        bool received = false;
        for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
            Component& c = object->ComponentAt(i);
            // Each live component with a fitting operation receives the message, not just the
            // first. An exception from one leaves the loop and is logged by RunPostedWork, so the
            // components after it are not called.
            const auto* op = ComponentRegistry::Global().FindOperation(c, operation);
            if (!op || !c.IsAlive()) {
                continue;
            }
            // An operation without a parameter drops the argument and one taking text receives it.
            // Other parameter types are passed over and don't count as a receiver.
            if (op->ParameterType == typeid(void)) {
                op->Call(c, nullptr);
            } else if (op->ParameterType == typeid(std::string)) {
                op->Call(c, &argument);
            } else {
                continue;
            }
            received = true;
        }
        if (!received) {
            Log::Warning("SendMessage " + operation + " has no receiver on '" + objectName + "'.");
        }
    });
}

FrameServiceId Engine::AddFrameService(std::function<void()> service) {
    return impl->frameServices.Add(std::move(service));
}
void Engine::RemoveFrameService(FrameServiceId id) {
    impl->frameServices.Remove(id);
}

FrameServiceId Engine::AddFrameCallback(std::function<void()> callback) {
    return impl->frameCallbacks.Add(std::move(callback));
}
void Engine::RemoveFrameCallback(FrameServiceId id) {
    impl->frameCallbacks.Remove(id);
}
std::function<void()>* Engine::LastFrameCallback() {
    return impl->frameCallbacks.Last();
}
void Engine::ReportError(std::string_view where, std::exception_ptr error) {
    EngineInternals::ReportException(where, std::move(error));
}

TimerId Engine::ScheduleOnMainThread(double delaySeconds, std::function<void()> fn) {
    // NaN, an infinity or a negative delay counts as no delay. NaN in particular must not reach
    // the map, whose ordering it would break.
    if (!std::isfinite(delaySeconds) || delaySeconds < 0.0) {
        delaySeconds = 0.0;
    }
    std::lock_guard lock(impl->timerMutex);
    // At scaled time 12.0 a delay of 0.5 is due at 12.5. The any-thread readings are used because
    // callers need not be on the main thread.
    const double due = clock.TimeAnyThread() + delaySeconds;
    const long long frame = clock.FrameCountAnyThread();
    TimerId id{++impl->lastTimer};
    auto key = std::make_pair(due, id.Value);
    impl->timers.emplace(key, Timer{id, frame, std::move(fn)});
    impl->timerKeys.emplace(id.Value, key);
    impl->NoteTimers();
    return id;
}

void Engine::CancelTimer(TimerId id) {
    std::function<void()> dropped;
    {
        std::lock_guard lock(impl->timerMutex);
        auto key = impl->timerKeys.find(id.Value);
        // A timer that has run or was cancelled no longer has a key, so cancelling it again does
        // nothing.
        if (key == impl->timerKeys.end()) {
            return;
        }
        auto it = impl->timers.find(key->second);
        dropped = std::move(it->second.Fn);
        impl->timers.erase(it);
        impl->timerKeys.erase(key);
        impl->NoteTimers();
    }
    // The callable is released outside the lock: its captures may cancel other timers.
}

std::size_t Engine::PendingTimerCount() const {
    std::lock_guard lock(impl->timerMutex);
    return impl->timers.size();
}

std::size_t Engine::LiveComponentCount() const {
    return impl->all.size();
}

// The owner may be null; the routine then runs until it finishes, is stopped or the engine goes.
RoutineId Engine::StartRoutine(Routine routine, SceneObject* owner) {
    return EngineInternals::StartOwned(*this, std::move(routine), owner, nullptr);
}

// A routine that stops itself goes on to its next suspension and is destroyed after that.
void Engine::StopRoutine(RoutineId id) {
    impl->KillRoutines([id](const RoutineEntry& r) { return r.Id == id; });
}

bool Engine::IsRoutineRunning(RoutineId id) const {
    for (const auto& r : impl->routines) {
        // A routine marked to stop counts as ended, even while it is still on the stack.
        if (r->Id == id && r->Handle && !r->Stop) {
            return true;
        }
    }
    return false;
}

void Engine::NotifyApplicationFocus(bool hasFocus) {
    impl->focused = hasFocus;
    ApplicationDetail::SetFocused(hasFocus);
    const std::size_t n = impl->all.size();
    // The count taken first leaves out components added by a hook; the second test guards against
    // the list shrinking during the walk.
    for (std::size_t i = 0; i < n && i < impl->all.size(); ++i) {
        Component* c = impl->all[i];
        if (c->created && !c->failed && c->IsAlive() && c->owner->ActiveInHierarchy()) {
            Guarded("OnApplicationFocus", c, nullptr, [&] { c->OnApplicationFocus(hasFocus); });
        }
    }
}

void Engine::NotifyApplicationPause(bool isPaused) {
    impl->appPaused = isPaused;
    // Stored before the hooks run, so a hook that asks Application::IsPaused() gets the new value.
    ApplicationDetail::SetPaused(isPaused);
    const std::size_t n = impl->all.size();
    for (std::size_t i = 0; i < n && i < impl->all.size(); ++i) {
        Component* c = impl->all[i];
        if (c->created && !c->failed && c->IsAlive() && c->owner->ActiveInHierarchy()) {
            Guarded("OnApplicationPause", c, nullptr, [&] { c->OnApplicationPause(isPaused); });
        }
    }
}

// ---- Routine clock ---------------------------------------------------------------------------

long long RoutineDetail::CurrentFrame() {
    // Answers 0 when there is no engine, where Engine::Current() would throw.
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Clock().FrameCount() : 0;
}

double RoutineDetail::CurrentScaledTime() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->Clock().Time() : 0.0;
}

// ---- Internals -------------------------------------------------------------------------------

SceneObject& EngineInternals::NewObject(Engine& engine, Scene& scene, std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(SceneObject::Key{}, engine, scene, std::move(name));
    SceneObject& created = *object;
    // The scene's object list owns the object; roots, children and parent are plain pointers and
    // must be unlinked before it is freed.
    scene.objects.push_back(std::move(object));
    if (parent) {
        created.parent = parent;
        parent->children.push_back(&created);
        created.activeInHierarchy = parent->activeInHierarchy && created.activeSelf;
        created.constructing = parent->constructing;
    } else {
        scene.roots.push_back(&created);
    }
    // Added before anything else, so it is the front component; QueueDestroy relies on this to
    // recognise and refuse it.
    created.AddComponent<Transform>();
    return created;
}

void EngineInternals::SetConstructing(SceneObject& object, bool value) {
    object.constructing = value;
}
bool EngineInternals::IsConstructing(const SceneObject& object) {
    return object.constructing;
}
void EngineInternals::SetActiveSelfQuiet(SceneObject& object, bool active) {
    // Changes the object's own flag alone; activeInHierarchy stays as it was until it is
    // recomputed, as RecomputeActive does.
    object.activeSelf = active;
}
void EngineInternals::RecomputeActive(SceneObject& object) {
    // A root counts as having an active parent.
    object.UpdateActiveInHierarchy(object.parent ? object.parent->activeInHierarchy : true, nullptr);
}

void EngineInternals::RegisterComponent(Engine& engine, Component& component) {
    engine.impl->all.push_back(&component);
}

void EngineInternals::RunCreate(Engine& engine, Component& component) {
    if (component.created || component.failed) {
        return;
    }
    // Set before the hook, so that coming back here from within OnCreate doesn't run it a second
    // time.
    component.created = true;
    try {
        component.OnCreate();
    } catch (...) {
        // Returning here keeps the component out of pendingStart, so it gets neither OnEnable nor
        // Start.
        component.failed = true;
        ReportException("OnCreate", std::current_exception(), &component);
        return;
    }
    engine.impl->pendingStart.emplace_back(&component);
    // OnCreate may have deactivated the object or destroyed the component, and then there is
    // nothing to enable.
    if (component.ownerActive && !component.destroying) {
        Guarded("OnEnable", &component, nullptr, [&] { component.OnEnable(); });
    }
}

void EngineInternals::RunPendingCreates(Engine& engine, SceneObject& object) {
    if (!object.activeInHierarchy || !object.IsAlive()) {
        return;
    }
    // Refs: OnCreate may destroy or add components and children.
    std::vector<Ref<Component>> components;
    for (auto& c : object.components) {
        components.emplace_back(c.get());
    }
    for (auto& ref : components) {
        // Tested for each component, since an OnCreate may deactivate the object; those left over
        // stay uncreated.
        if (Component* c = ref.Get(); c && object.activeInHierarchy) {
            RunCreate(engine, *c);
        }
    }
    std::vector<Ref<SceneObject>> children(object.children.begin(), object.children.end());
    for (auto& child : children) {
        if (SceneObject* o = child.Get()) {
            RunPendingCreates(engine, *o);
        }
    }
}

void EngineInternals::Retire(Engine& engine, std::unique_ptr<Component> component) {
    if (!component) {
        return;
    }
    // Only marked here. The memory stays until DestroyMarked, so pointers to the component still
    // held in this frame remain valid.
    component->destroying = true;
    engine.impl->graveyard.push_back(std::move(component));
}

void EngineInternals::NoteActivated(Engine& engine) {
    engine.impl->recheckWaiting = true;
}

void EngineInternals::QueueDestroy(Engine& engine, SceneObject& object) {
    // The object remains alive until the end of the frame. If it is queued twice, the second Ref
    // is empty by the time it is read.
    object.destroying = true;
    engine.impl->objectQueue.emplace_back(&object);
}

void EngineInternals::QueueDestroy(Engine& engine, Component& component) {
    if (component.owner && !component.owner->components.empty() &&
        component.owner->components.front().get() == &component) {
        Log::Warning("A Transform can't be destroyed on its own; destroy its object instead.");
        return;
    }
    component.destroying = true;
    engine.impl->componentQueue.emplace_back(&component);
}

void EngineInternals::DestroyNow(Engine& engine, SceneObject& object) {
    if (!object.IsAlive()) {
        return;
    }
    std::vector<SceneObject*> subtree;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        subtree.push_back(o);
        // Pushed in reverse so that the first child is popped first: for children A and B the
        // order is the object, A with its descendants, then B.
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) {
            stack.push_back(*it);
        }
    }
    // The whole subtree is marked before any hook runs, so a hook sees each of its objects as
    // going.
    for (auto* o : subtree) {
        o->destroying = true;
    }
    for (auto* o : subtree) {
        // Walked by index with the size read anew, because a hook may add components to the
        // object.
        for (std::size_t i = 0; i < o->components.size(); ++i) {
            Component* c = o->components[i].get();
            if (c->created && !c->failed && c->IsAlive()) {
                c->destroying = true;
                if (c->ownerActive) {
                    Guarded("OnDisable", c, nullptr, [&] { c->OnDisable(); });
                }
                Guarded("OnDestroy", c, nullptr, [&] { c->OnDestroy(); });
            }
        }
    }
    // These run after the component hooks of the whole subtree, while its objects are still alive.
    // The list is moved out so that a callback may register another without disturbing the loop.
    for (auto* o : subtree) {
        auto callbacks = std::move(o->destroyCallbacks);
        o->destroyCallbacks.clear();
        for (auto& cb : callbacks) {
            Guarded("destroy callback", nullptr, o, cb);
        }
    }
    // Routines end before anything is marked dead, so destructors of their locals still find live
    // objects.
    engine.impl->KillRoutines([&subtree](const RoutineEntry& r) {
        return r.Owner && std::find(subtree.begin(), subtree.end(), r.Owner) != subtree.end();
    });
    for (auto* o : subtree) {
        for (auto& c : o->components) {
            c->MarkDead();
        }
        o->MarkDead();
    }
    engine.impl->RemoveDeadComponents();
    // Unlink the subtree's top, then free every object of it.
    auto& siblings = object.parent ? object.parent->children : object.scene->roots;
    std::erase(siblings, &object);
    Scene& scene = *object.scene;
    // This frees the object passed in, which is why the scene was fetched from it beforehand.
    std::erase_if(scene.objects, [](const std::unique_ptr<SceneObject>& o) { return !o->IsAlive(); });
}

void EngineInternals::DestroyScene(Engine& engine, Scene& scene) {
    // DestroyNow unlinks the root it is given, so the loop ends. The front is read anew each time,
    // because hooks may add or remove roots.
    while (!scene.roots.empty()) {
        DestroyNow(engine, *scene.roots.front());
    }
}

void EngineInternals::StopRoutinesOf(Engine& engine, const Component& component) {
    engine.impl->KillRoutines([&component](const RoutineEntry& r) { return r.OwnerComponent == &component; });
}

RoutineId EngineInternals::StartOwned(Engine& engine, Routine routine, SceneObject* owner,
                                      const Component* component) {
    auto handle = routine.Release();
    if (!handle) {
        return {};
    }
    if (owner && !owner->IsAlive()) {
        // Release has taken the handle from the Routine, so it has to be destroyed here or the
        // coroutine frame would leak.
        handle.destroy();
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->Id = RoutineId{++engine.impl->lastRoutine};
    entry->Handle = handle;
    entry->Owner = owner;
    entry->OwnerLife = owner ? owner->Life() : nullptr;
    entry->OwnerComponent = component;
    RoutineEntry& r = *entry;
    engine.impl->routines.push_back(std::move(entry));
    // Copied because CompactRoutines may erase the entry if the routine finishes in its first run.
    RoutineId id = r.Id;
    // Keeps the entry, and so the reference r, in place while the first run starts or stops other
    // routines.
    ++engine.impl->routineIterating;
    engine.impl->Resume(r, true);
    --engine.impl->routineIterating;
    engine.impl->CompactRoutines();
    return id;
}

// Builds a line such as "no clip (in Update of Menu on 'Main')". With a component, the object is
// taken from its owner and replaces the one passed in; an unregistered type shows its typeid name.
void EngineInternals::ReportException(std::string_view where, std::exception_ptr error,
                                      const Component* component, const SceneObject* object) {
    std::string place(where);
    if (component) {
        const auto* entry = ComponentRegistry::Global().FindFor(*component);
        place += " of " + (entry ? entry->Name : std::string(typeid(*component).name()));
        object = component->owner;
    }
    if (object) {
        place += " on '" + object->Name() + "'";
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // The message first: set-up failures begin with a fixed text that tools match on.
        Log::Error(std::string(e.what()) + " (in " + place + ")");
    } catch (...) {
        Log::Error("Unknown exception in " + place);
    }
}

} // namespace Platform::Runtime
