#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/FrameClock.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace Platform::Runtime {

struct FrameServiceId {
    std::uint64_t Value = 0;
    explicit operator bool() const { return Value != 0; }
    friend bool operator==(FrameServiceId, FrameServiceId) = default;
};
struct TimerId {
    std::uint64_t Value = 0;
    explicit operator bool() const { return Value != 0; }
    friend bool operator==(TimerId, TimerId) = default;
};

// Lets work that may outlive the engine (subscriptions, schedulers, other threads) reach it only
// while it exists.
class EngineLink {
public:
    // Runs fn(engine) under the link's lock if the engine still exists; false otherwise.
    template <class F>
    bool With(F&& fn) {
        std::lock_guard lock(mutex);
        if (!engine) {
            return false;
        }
        fn(*engine);
        return true;
    }
    bool Alive() {
        std::lock_guard lock(mutex);
        return engine != nullptr;
    }

private:
    friend class Engine;
    // Recursive: work run under the lock may release captures that reach the link again.
    std::recursive_mutex mutex;
    Engine* engine = nullptr;
};

// The game runtime. One Engine exists at a time (Current()); the thread that constructs it is the
// main thread. Headless and deterministic: nothing here reads the wall clock, Step(delta) runs
// exactly one frame in this order:
//
//   1. Clock: frame count + 1, unscaled delta = delta, scaled delta = delta × time scale (0 while
//      paused), both times advance.
//   2. Main-thread work: everything posted with Post() or PostNativeMessage() before this step
//      began, in posting order (work posted during the step waits for the next frame).
//   3. Frame services (AddFrameService), in registration order (e.g. the web request pump).
//   4. Scene loads requested in an earlier frame: single-mode unloads, objects created, fields set,
//      references resolved, OnCreate; then the load operation completes (its callbacks run).
//   5. Start of every component created before this step and not started yet whose object is
//      active (a Start routine runs up to its first suspension here).
//   6. Update of every started component of an active object, in the order they started (components
//      added during the step wait for the next frame).
//   7. The per-frame stream (Frames::EveryUpdate) and other frame callbacks.
//   8. Main-thread timers (the rx main-thread scheduler): work scheduled in an earlier frame whose
//      due time on the scaled clock is at or before the current scaled time, in due order (ties in
//      scheduling order). Zero-delay work scheduled during frame N therefore runs in frame N+1.
//   9. Routines: each waiting routine whose wait is over resumes once (NextFrame and
//      WaitForSeconds never resume in the frame that began the wait).
//  10. Destruction of what was marked with Destroy() (also during this step): OnDestroy of the
//      components, then the object's destroy callbacks (lifetime-bound subscriptions), its routines
//      end, Refs turn false, memory is freed.
//
// The per-frame stream is Frames::EveryUpdate (Frames.h); the rx main-thread scheduler
// (MainThreadScheduler.h) is installed by the constructor with Rx::Scheduler::SetMainThread,
// removed by the destructor, and runs in step 8.
//
// An exception escaping any hook, callback, timer or routine is logged at error level and the
// frame goes on. Everything except Post, PostNativeMessage and ScheduleOnMainThread is main
// thread only.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that exists now; throws std::logic_error when there is none.
    static Engine& Current();
    static Engine* CurrentOrNull();

    // Runs one frame (see above). Called from inside a frame it is refused with an error line.
    void Step(double deltaSeconds);

    FrameClock& Clock() { return clock; }
    const FrameClock& Clock() const { return clock; }
    SceneManager& Scenes() { return *scenes; }
    ResourceLoader& Assets() { return *resources; }

    // Sets the scenes folder (<root>/scenes) and the resources folder (<root>/Resources). The
    // default root is $ZIMBLE_ASSETS_DIR, else $ZIMBLE_SOURCE_DIR/assets, else ./assets.
    void SetAssetsRoot(const std::filesystem::path& root);

    // A new active root object in the active scene.
    Ref<SceneObject> CreateObject(std::string name);
    // First component that is a T on an active object of the loaded scenes (scene order, then
    // hierarchy order, then component order), or empty.
    template <class T>
    Ref<T> FindFirstActiveComponent() const;
    // First active object of that name in the loaded scenes, or empty.
    Ref<SceneObject> FindObject(std::string_view name) const;

    // Any thread: runs fn on the main thread in step 2 of the next frame.
    void Post(std::function<void()> fn);
    // Any thread: in step 2 of the next frame, calls the registered operation named `operation`
    // with the text argument on the components of the first active object named `objectName` (an
    // operation without parameter is called without it). Nobody to receive it: a warning.
    void PostNativeMessage(std::string objectName, std::string operation, std::string argument);

    FrameServiceId AddFrameService(std::function<void()> service);
    void RemoveFrameService(FrameServiceId id);

    // Any thread. Runs fn in step 8 of the first frame after the current one whose scaled time is
    // at least now + delaySeconds (negative or non-finite delays count as 0).
    TimerId ScheduleOnMainThread(double delaySeconds, std::function<void()> fn);
    void CancelTimer(TimerId id);

    // Step 7 callbacks (what the per-frame stream is built on). Removing during the step is safe.
    FrameServiceId AddFrameCallback(std::function<void()> callback);
    void RemoveFrameCallback(FrameServiceId id);
    // The step 7 callback added last, if it is still registered (else null): a caller that runs
    // many items behind one callback adds to it instead of adding another, so the step's order of
    // items stays the order they were added in.
    std::function<void()>* LastFrameCallback();
    // Logs an exception that escaped work run for the frame, as the frame does for its own hooks.
    static void ReportError(std::string_view where, std::exception_ptr error);

    // A routine owned by an object (ends with it) or by nobody (owner null).
    RoutineId StartRoutine(Routine routine, SceneObject* owner = nullptr);
    void StopRoutine(RoutineId id);
    bool IsRoutineRunning(RoutineId id) const;

    // Raised by the front end (window focus, minimise) or tests: calls the hooks at once.
    void NotifyApplicationFocus(bool hasFocus);
    void NotifyApplicationPause(bool isPaused);

    std::shared_ptr<EngineLink> Link() const { return link; }

    bool IsMainThread() const { return std::this_thread::get_id() == mainThread; }
    std::thread::id MainThreadId() const { return mainThread; }

    // Introspection for tests and benches.
    std::size_t LiveComponentCount() const;
    std::size_t PendingTimerCount() const;

private:
    friend class SceneObject;
    friend class Component;
    friend class SceneManager;
    friend class EngineInternals;
    struct Impl;

    Component* FindFirstActive(const std::function<bool(Component&)>& match) const;

    // The stages of Step, in their order (see the list above).
    void RunPostedWork();
    void RunFrameServices();
    void FinishSceneLoads(long long frame);
    void StartNewComponents();
    void UpdateComponents();
    void RunFrameCallbacks();
    void RunDueTimers(long long frame);
    void ResumeRoutines();
    void DestroyMarked();

    std::unique_ptr<Impl> impl;
    FrameClock clock;
    std::unique_ptr<SceneManager> scenes;
    std::unique_ptr<ResourceLoader> resources;
    std::thread::id mainThread;
    std::shared_ptr<EngineLink> link;
};

template <class T>
Ref<T> Engine::FindFirstActiveComponent() const {
    Component* found = FindFirstActive([](Component& c) { return dynamic_cast<T*>(&c) != nullptr; });
    return Ref<T>(dynamic_cast<T*>(found));
}

} // namespace Platform::Runtime
