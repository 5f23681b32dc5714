#include "platform/rx/Scheduler.h"

#include "platform/rx/QueueScheduler.h"
#include "platform/rx/ThreadPoolScheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>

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
    static Slots slots;
    return slots;
}

#if !defined(ZIMBLE_NO_THREADS)
class PoolSlot;
PoolSlot& GetPool();

// The handle ThreadPool() gives out: whichever pool runs now.
class SharedPool final : public IScheduler {
public:
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    Disposable Schedule(Action action) override { return Schedule(0.0, std::move(action)); }
    Disposable Schedule(double delaySeconds, Action action) override;
};

// The pool behind ThreadPool(): made on first use, ended by StopThreadPool() (and at exit), made
// again by the next use. Handles keep working across that: they reach whichever pool runs now.
class PoolSlot {
public:
    // The workers report through the slots: those are made first and so outlive the pool.
    PoolSlot() { GetSlots(); }
    ~PoolSlot() { Stop(); }

    // Lives as long as the slot: work finishing at exit may still ask for it.
    const std::shared_ptr<IScheduler>& Handle() const { return handle; }

    // Under the slot's lock, so that no handle to a stopping pool is ever out.
    Disposable Schedule(double delaySeconds, IScheduler::Action action) {
        std::unique_lock lock(mutex);
        if (stopping) {
            // Handed in by work that finishes while the pool stops (a continuation): run here and
            // now, so that work still ends; delayed work is not taken any more.
            lock.unlock();
            if (delaySeconds <= 0) {
                try {
                    action();
                } catch (...) {
                    Scheduler::ReportUnhandled(std::current_exception());
                }
            }
            return Disposable::Empty();
        }
        if (!pool) {
            pool = std::make_unique<ThreadPoolScheduler>(
                std::max<std::size_t>(2, std::thread::hardware_concurrency()));
            owner = ::getpid();
        }
        return pool->Schedule(delaySeconds, std::move(action));
    }

    void Stop() {
        std::unique_ptr<ThreadPoolScheduler> ending;
        {
            std::lock_guard lock(mutex);
            if (!pool || stopping) {
                return;
            }
            ending = std::move(pool);
            stopping = true;
        }
        if (owner != ::getpid()) {
            // A forked child has none of its parent's threads: there is nothing to join.
            static_cast<void>(ending.release());
        } else {
            ending.reset(); // lets running work finish and joins the workers
        }
        std::lock_guard lock(mutex);
        stopping = false;
    }

private:
    std::mutex mutex;
    std::unique_ptr<ThreadPoolScheduler> pool;
    pid_t owner = 0;
    bool stopping = false;
    const std::shared_ptr<IScheduler> handle = std::make_shared<SharedPool>();
};

PoolSlot& GetPool() {
    static PoolSlot pool;
    return pool;
}

Disposable SharedPool::Schedule(double delaySeconds, Action action) {
    return GetPool().Schedule(delaySeconds, std::move(action));
}

#endif

} // namespace

std::shared_ptr<IScheduler> Scheduler::Immediate() {
    static const std::shared_ptr<IScheduler> scheduler = std::make_shared<ImmediateScheduler>();
    return scheduler;
}

std::shared_ptr<IScheduler> Scheduler::ThreadPool() {
#if defined(ZIMBLE_NO_THREADS)
    return QueueScheduler::Shared();
#else
    return GetPool().Handle();
#endif
}

void Scheduler::StopThreadPool() {
#if !defined(ZIMBLE_NO_THREADS)
    GetPool().Stop();
#endif
}

StopsThreadPoolFirst::StopsThreadPoolFirst() {
#if !defined(ZIMBLE_NO_THREADS)
    GetPool(); // made before the state around this, so it is still there when that state ends
#endif
}

StopsThreadPoolFirst::~StopsThreadPoolFirst() {
    Scheduler::StopThreadPool();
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
