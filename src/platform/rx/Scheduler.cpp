/*
 * Supplies the process-wide schedulers and the last stop for exceptions that escape scheduled
 * actions. The immediate and pool schedulers are built on first use, while the main-thread one
 * must be installed with SetMainThread before MainThread is called. That handle and the
 * unhandled-error handler sit in one struct behind one mutex, so either can be replaced while
 * other threads read it.
 */
#include "platform/rx/Scheduler.h"

#include "platform/rx/NeverDestroyed.h"
#include "platform/rx/QueueScheduler.h"
#include "platform/rx/ThreadPoolScheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Platform::Rx {

namespace {

// The action finishes, or its exception reaches the caller, before Schedule returns, so nothing is
// left to cancel and the Disposable is empty.
class ImmediateScheduler final : public IScheduler {
public:
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    Disposable Schedule(Action action) override {
        action();
        return Disposable::Empty();
    }
    Disposable Schedule(double delaySeconds, Action action) override {
        if (delaySeconds > 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(delaySeconds));
        }
        action();
        return Disposable::Empty();
    }
};

struct Slots {
    std::mutex mutex;
    std::shared_ptr<IScheduler> mainThread;
    std::function<void(std::exception_ptr)> unhandled;
};

Slots& GetSlots() {
    static NeverDestroyed<Slots> slots;
    return *slots;
}

} // namespace

std::shared_ptr<IScheduler> Scheduler::Immediate() {
    static NeverDestroyed<std::shared_ptr<IScheduler>> scheduler(std::make_shared<ImmediateScheduler>());
    return *scheduler;
}

// hardware_concurrency may return 0 when the count is unknown, so 0 or 1 asks for two workers and
// 8 asks for eight. In the build without threads, work waits in the shared queue until RunDue is
// called.
std::shared_ptr<IScheduler> Scheduler::ThreadPool() {
#if defined(ZIMBLE_NO_THREADS)
    return QueueScheduler::Shared();
#else
    // Never destroyed: work still running at exit may hold the last handle, and joining the
    // workers from exit handlers could wait on them forever. The process ends the threads.
    static NeverDestroyed<std::shared_ptr<IScheduler>> scheduler(
        std::make_shared<ThreadPoolScheduler>(std::max<std::size_t>(2, std::thread::hardware_concurrency())));
    return *scheduler;
#endif
}

// Passing null uninstalls the scheduler: HasMainThread then answers false and MainThread throws.
void Scheduler::SetMainThread(std::shared_ptr<IScheduler> scheduler) {
    auto& slots = GetSlots();
    std::lock_guard lock(slots.mutex);
    slots.mainThread = std::move(scheduler);
}

std::shared_ptr<IScheduler> Scheduler::MainThread() {
    auto& slots = GetSlots();
    std::lock_guard lock(slots.mutex);
    if (!slots.mainThread) {
        throw std::logic_error("Scheduler::MainThread() used before the engine installed it "
                               "(Scheduler::SetMainThread)");
    }
    return slots.mainThread;
}

bool Scheduler::HasMainThread() {
    auto& slots = GetSlots();
    std::lock_guard lock(slots.mutex);
    return slots.mainThread != nullptr;
}

void Scheduler::SetUnhandledErrorHandler(std::function<void(std::exception_ptr)> handler) {
    auto& slots = GetSlots();
    std::lock_guard lock(slots.mutex);
    slots.unhandled = std::move(handler);
}

void Scheduler::ReportUnhandled(std::exception_ptr error) {
    std::function<void(std::exception_ptr)> handler;
    {
        auto& slots = GetSlots();
        std::lock_guard lock(slots.mutex);
        // Copied under the lock but called outside it, since std::mutex is not recursive and the
        // handler may itself call into Scheduler.
        handler = slots.unhandled;
    }
    if (handler) {
        handler(std::move(error));
        return;
    }
    try {
        // An exception_ptr cannot be inspected directly, so it is rethrown to reach the what()
        // text.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Unhandled exception in a scheduled action: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception in a scheduled action\n");
    }
    std::terminate();
}

} // namespace Platform::Rx
