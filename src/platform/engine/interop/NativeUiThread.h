#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Platform::Runtime {

// The emulated device's UI thread: a real thread of its own that runs posted tasks one at a time,
// in posting order. A task that throws is logged at error level and the next task runs.
class NativeUiThread {
public:
    explicit NativeUiThread(std::string name = "native-ui");
    // Runs the tasks already posted, then joins (from a task of its own: lets the thread finish
    // them on its own instead).
    ~NativeUiThread();
    NativeUiThread(const NativeUiThread&) = delete;
    NativeUiThread& operator=(const NativeUiThread&) = delete;

    // Any thread; false once the thread is stopping (the task is dropped).
    bool Post(std::function<void()> task);
    // Blocks until every task posted so far has run. Refused on the UI thread itself (it would wait
    // for itself): returns false there.
    bool WaitIdle();
    // Forgets the tasks that have not started (the running one finishes): for a device that is
    // gone, whose tasks would only find it missing.
    void DropPending();
    bool IsIdle() const;
    bool IsCurrentThread() const;
    std::size_t TasksRun() const;

private:
    struct State;
    static void Run(State& state);

    // Shared with the running thread, so that it outlives this object if the last owner lets go of
    // the thread from one of its own tasks.
    std::shared_ptr<State> state;
    std::thread thread;
};

} // namespace Platform::Runtime
