#include "platform/engine/interop/NativeUiThread.h"

#include "platform/engine/Log.h"
#include "platform/rx/Scheduler.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace Platform::Runtime {

#if defined(ZIMBLE_NO_THREADS)

// Without threads the "UI thread" is main-loop work: each posted task runs from the pool's queue
// (a later frame, never inside Post), one at a time and in posting order.
struct NativeUiThread::State {
    std::string name;
    std::deque<std::function<void()>> tasks;
    bool running = false;
    bool stopping = false;
    std::size_t tasksRun = 0;
};

// Runs the oldest task.
void NativeUiThread::Run(State& s) {
    // WaitIdle may already have run the task this pool call was scheduled for.
    if (s.tasks.empty()) {
        return;
    }
    // Taken off the queue before it runs, so the task can post others without disturbing it.
    auto task = std::move(s.tasks.front());
    s.tasks.pop_front();
    s.running = true;
    try {
        task();
    } catch (const std::exception& e) {
        Log::Error(s.name + ": a task failed: " + e.what());
    } catch (...) {
        Log::Error(s.name + ": a task failed");
    }
    // Releases the captures while running is still set, so their destructors count as part of the
    // task.
    task = nullptr;
    s.running = false;
    ++s.tasksRun;
}

NativeUiThread::NativeUiThread(std::string name) : state(std::make_shared<State>()) {
    state->name = std::move(name);
}

NativeUiThread::~NativeUiThread() {
    state->stopping = true;
    if (!state->running) {
        WaitIdle();
    }
}

bool NativeUiThread::Post(std::function<void()> task) {
    if (!task || state->stopping) {
        return false;
    }
    state->tasks.push_back(std::move(task));
    // One pool call is scheduled per task, and each runs whatever is oldest. The weak pointer
    // makes calls left over after State is gone do nothing.
    Rx::Scheduler::ThreadPool()->Schedule([weak = std::weak_ptr<State>(state)] {
        if (auto s = weak.lock()) {
            Run(*s);
        }
    });
    return true;
}

bool NativeUiThread::WaitIdle() {
    // Draining from inside a task would start the next one before this one has ended.
    if (state->running) {
        return false;
    }
    while (!state->tasks.empty()) {
        Run(*state);
    }
    return true;
}

void NativeUiThread::DropPending() {
    state->tasks.clear();
}

bool NativeUiThread::IsIdle() const {
    return state->tasks.empty() && !state->running;
}

bool NativeUiThread::IsCurrentThread() const {
    return state->running;
}

std::size_t NativeUiThread::TasksRun() const {
    return state->tasksRun;
}

#else

struct NativeUiThread::State {
    std::string name;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    bool running = false;
    bool stopping = false;
    std::size_t tasksRun = 0;
};

NativeUiThread::NativeUiThread(std::string name) : state(std::make_shared<State>()) {
    state->name = std::move(name);
    // Started after the name is set. The thread's own share of State keeps it valid if the
    // destructor detaches.
    thread = std::thread([shared = state] { Run(*shared); });
}

NativeUiThread::~NativeUiThread() {
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    // The last owner may let go inside a task. A thread cannot join itself, so it is detached and
    // finishes on its own.
    if (IsCurrentThread()) {
        thread.detach();
    } else if (thread.joinable()) {
        thread.join();
    }
}

bool NativeUiThread::Post(std::function<void()> task) {
    if (!task) {
        return false;
    }
    {
        std::lock_guard lock(state->mutex);
        if (state->stopping) {
            return false;
        }
        state->tasks.push_back(std::move(task));
    }
    state->wake.notify_one();
    return true;
}

bool NativeUiThread::WaitIdle() {
    // A task waiting for its own thread to go idle would wait forever.
    if (IsCurrentThread()) {
        return false;
    }
    std::unique_lock lock(state->mutex);
    state->idle.wait(lock, [this] { return state->tasks.empty() && !state->running; });
    return true;
}

void NativeUiThread::DropPending() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(state->mutex);
        dropped.swap(state->tasks);
        if (!state->running) {
            state->idle.notify_all();
        }
    }
    // What the tasks captured is released outside the lock.
}

bool NativeUiThread::IsIdle() const {
    std::lock_guard lock(state->mutex);
    return state->tasks.empty() && !state->running;
}

bool NativeUiThread::IsCurrentThread() const {
    return std::this_thread::get_id() == thread.get_id();
}

std::size_t NativeUiThread::TasksRun() const {
    std::lock_guard lock(state->mutex);
    return state->tasksRun;
}

void NativeUiThread::Run(State& s) {
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&s] { return s.stopping || !s.tasks.empty(); });
        // Past the wait, an empty queue means stopping is set, so tasks already queued are run
        // before the thread ends.
        if (s.tasks.empty()) {
            break;
        }
        auto task = std::move(s.tasks.front());
        s.tasks.pop_front();
        s.running = true;
        // Unlocked while the task runs, so the task can call Post or IsIdle on this same object
        // without deadlock.
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            Log::Error(s.name + ": a task failed: " + e.what());
        } catch (...) {
            Log::Error(s.name + ": a task failed");
        }
        // What the task captured is released before the thread counts as idle.
        task = nullptr;
        lock.lock();
        s.running = false;
        // Tasks that threw are counted too.
        ++s.tasksRun;
        if (s.tasks.empty()) {
            s.idle.notify_all();
        }
    }
    s.idle.notify_all();
}

#endif

} // namespace Platform::Runtime
