#pragma once

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Coroutine.h"

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace Platform::Runtime {

// Awaitables a routine may co_await:
//   co_await NextFrame{};                 resumes in the routine step of the next frame
//   co_await WaitForSeconds{1.5};         resumes on the first later frame whose scaled time has
//                                         advanced by at least that much
//   co_await WaitUntil{[] { return x; }}; checked once per frame in the routine step
//   co_await someAsyncOperation;          std::shared_ptr<AsyncOperation or derived>; resumes in the
//                                         routine step of the frame it is done in (at once if done;
//                                         an empty pointer waits one frame)
//   co_await OtherRoutine();              runs the nested routine at once; the caller continues in
//                                         the same frame the nested one finishes; its exception
//                                         is rethrown in the caller
struct NextFrame {};
struct WaitForSeconds {
    double Seconds = 0.0;
};
struct WaitUntil {
    std::function<bool()> Condition;
};

class Routine;

namespace RoutineDetail {
// Clock of the current engine; defined by the engine.
long long CurrentFrame();
double CurrentScaledTime();

enum class WaitKind { None, Frame, Seconds, Operation, Until };
} // namespace RoutineDetail

// A C++20 coroutine driven by the engine once per frame. Lazily started: nothing runs until it is
// handed to Component::StartRoutine (or Engine::StartRoutine), or awaited by another routine.
// Start() hooks return one; a default-constructed Routine is empty (nothing to run).
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle = std::exchange(other.handle, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool IsEmpty() const { return !handle; }
    bool IsDone() const { return !handle || handle.done(); }
    // Hands the coroutine frame over (to the engine's routine runner).
    Handle Release() { return std::exchange(handle, nullptr); }

private:
    explicit Routine(Handle h) : handle(h) {}
    void Destroy() {
        if (handle) {
            handle.destroy();
            handle = nullptr;
        }
    }
    Handle handle;
};

struct Routine::promise_type {
    RoutineDetail::WaitKind Wait = RoutineDetail::WaitKind::None;
    long long WaitFrame = 0;
    double WaitTime = 0.0;
    std::shared_ptr<AsyncOperation> WaitOperation;
    std::function<bool()> WaitCondition;
    Handle Parent;
    Handle Child;
    std::exception_ptr Exception;
#if !ZIMBLE_SYMMETRIC_TRANSFER
    bool StartedInline = false;
#endif

    Routine get_return_object() {
        return Routine(Handle::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept {
        return {};
    }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
#if ZIMBLE_SYMMETRIC_TRANSFER
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            if (auto parent = h.promise().Parent) {
                return parent;
            }
            return std::noop_coroutine();
        }
#else
        // A nested routine that ends inside its parent's await (StartedInline) hands back by the
        // parent not suspending; one that ends in a later frame resumes its parent from here.
        void await_suspend(Handle h) noexcept {
            if (auto parent = h.promise().Parent; parent && !h.promise().StartedInline) {
                parent.resume();
            }
        }
#endif
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept {
        return {};
    }
    void return_void() {}
    void unhandled_exception() {
        Exception = std::current_exception();
    }

    struct SuspendAlways {
        bool await_ready() noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) noexcept {}
        void await_resume() noexcept {}
    };
    struct OperationAwaiter {
        bool Ready;
        bool await_ready() noexcept { return Ready; }
        void await_suspend(std::coroutine_handle<>) noexcept {}
        void await_resume() noexcept {}
    };

    SuspendAlways await_transform(NextFrame) {
        Wait = RoutineDetail::WaitKind::Frame;
        WaitFrame = RoutineDetail::CurrentFrame();
        return {};
    }
    SuspendAlways await_transform(WaitForSeconds w) {
        Wait = RoutineDetail::WaitKind::Seconds;
        WaitFrame = RoutineDetail::CurrentFrame();
        WaitTime = RoutineDetail::CurrentScaledTime() + w.Seconds;
        return {};
    }
    SuspendAlways await_transform(WaitUntil w) {
        Wait = RoutineDetail::WaitKind::Until;
        WaitCondition = std::move(w.Condition);
        return {};
    }
    template <class Op>
    requires std::derived_from<Op, AsyncOperation>
        OperationAwaiter await_transform(std::shared_ptr<Op> operation) {
        if (operation && operation->IsDone()) {
            return {true};
        }
        if (!operation) {
            Wait = RoutineDetail::WaitKind::Frame;
            WaitFrame = RoutineDetail::CurrentFrame();
            return {false};
        }
        Wait = RoutineDetail::WaitKind::Operation;
        WaitOperation = std::move(operation);
        return {false};
    }

    struct NestedAwaiter {
        Routine Nested;
        bool await_ready() noexcept { return !Nested.handle || Nested.handle.done(); }
#if ZIMBLE_SYMMETRIC_TRANSFER
        std::coroutine_handle<> await_suspend(Handle caller) noexcept {
            Nested.handle.promise().Parent = caller;
            caller.promise().Child = Nested.handle;
            return Nested.handle;
        }
#else
        bool await_suspend(Handle caller) noexcept {
            Nested.handle.promise().Parent = caller;
            caller.promise().Child = Nested.handle;
            Nested.handle.promise().StartedInline = true;
            Nested.handle.resume();
            Nested.handle.promise().StartedInline = false;
            return !Nested.handle.done();
        }
#endif
        void await_resume() {
            if (Nested.handle) {
                auto& p = Nested.handle.promise();
                if (p.Parent) {
                    p.Parent.promise().Child = nullptr;
                }
                if (p.Exception) {
                    std::rethrow_exception(p.Exception);
                }
            }
        }
    };
    NestedAwaiter await_transform(Routine&& nested) {
        return NestedAwaiter{std::move(nested)};
    }
};

// Identifies a running routine for Component::StopRoutine / Engine::StopRoutine.
struct RoutineId {
    unsigned long long Value = 0;
    explicit operator bool() const { return Value != 0; }
    friend bool operator==(RoutineId, RoutineId) = default;
};

} // namespace Platform::Runtime
