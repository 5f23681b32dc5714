#pragma once

#include "platform/rx/Scheduler.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Platform::Sdk {

enum class TaskStatus { Running, RanToCompletion, Faulted, Canceled };

// Raised from Result() of a cancelled task.
class TaskCanceledException : public std::runtime_error {
public:
    TaskCanceledException() : std::runtime_error("A task was canceled.") {}
};

namespace Detail {
template <class T>
struct TaskState {
    std::mutex mutex;
    std::condition_variable ended;
    TaskStatus status = TaskStatus::Running;
    std::optional<T> result;
    std::exception_ptr exception;
    std::vector<std::function<void()>> continuations;
};
} // namespace Detail

// The outcome of an SDK call that finishes later, on whatever thread finishes it. A continuation
// attached before the end runs on that thread; one attached after the end runs on a pool thread, so
// a continuation never runs inside the call that attaches it.
template <class T>
class Task {
public:
    Task() = default;
    explicit Task(std::shared_ptr<Detail::TaskState<T>> state) : state(std::move(state)) {}

    TaskStatus Status() const {
        std::lock_guard lock(state->mutex);
        return state->status;
    }
    // True once the task has ended, in any of its three ways.
    bool IsCompleted() const { return Status() != TaskStatus::Running; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }

    // Waits for the end; throws the failure (or TaskCanceledException) of a task that did not succeed.
    const T& Result() const {
        Wait();
        std::lock_guard lock(state->mutex);
        if (state->status == TaskStatus::Faulted) {
            std::rethrow_exception(state->exception);
        }
        if (state->status == TaskStatus::Canceled) {
            throw TaskCanceledException();
        }
        return *state->result;
    }
    std::exception_ptr Exception() const {
        std::lock_guard lock(state->mutex);
        return state->exception;
    }
    void Wait() const {
        std::unique_lock lock(state->mutex);
        state->ended.wait(lock, [&] { return state->status != TaskStatus::Running; });
    }

    void ContinueWith(std::function<void(const Task<T>&)> continuation) const {
        Task<T> self(state);
        std::function<void()> run = [self, continuation = std::move(continuation)] { continuation(self); };
        {
            std::lock_guard lock(state->mutex);
            if (state->status == TaskStatus::Running) {
                state->continuations.push_back(std::move(run));
                return;
            }
        }
        Rx::Scheduler::ThreadPool()->Schedule(std::move(run));
    }

    bool Valid() const { return state != nullptr; }

private:
    std::shared_ptr<Detail::TaskState<T>> state;
};

// The producing side of a Task. The first of SetResult / SetException / SetCanceled wins; each
// runs the continuations on the calling thread.
template <class T>
class TaskCompletionSource {
public:
    TaskCompletionSource() : state(std::make_shared<Detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return Task<T>(state); }

    bool SetResult(T value) {
        return End([&](Detail::TaskState<T>& s) {
            s.result = std::move(value);
            s.status = TaskStatus::RanToCompletion;
        });
    }
    bool SetException(std::exception_ptr error) {
        return End([&](Detail::TaskState<T>& s) {
            s.exception = std::move(error);
            s.status = TaskStatus::Faulted;
        });
    }
    bool SetCanceled() {
        return End([](Detail::TaskState<T>& s) { s.status = TaskStatus::Canceled; });
    }

private:
    template <class F>
    bool End(F&& set) {
        std::vector<std::function<void()>> continuations;
        {
            std::lock_guard lock(state->mutex);
            if (state->status != TaskStatus::Running) {
                return false;
            }
            set(*state);
            continuations.swap(state->continuations);
        }
        state->ended.notify_all();
        for (auto& continuation : continuations) {
            continuation();
        }
        return true;
    }

    std::shared_ptr<Detail::TaskState<T>> state;
};

// The value of a task that only says it ended.
struct TaskDone {};

} // namespace Platform::Sdk
