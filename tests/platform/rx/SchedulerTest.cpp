/*
 * Exercises the schedulers and the two operators that move a stream onto one, ObserveOn and
 * SubscribeOn. Some tests use a virtual clock that moves only when told to, which makes order and
 * due times exact; the pool tests use real threads and wait for a signal before looking at
 * results. What workers write is read back under a mutex or through a future. The main-thread slot
 * and the error handler are shared by the whole process, so the tests that set them reset them at
 * the end.
 */
#include "platform/rx/Scheduler.h"

#include "Recorder.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"
#include "platform/rx/ThreadPoolScheduler.h"
#include "platform/rx/VirtualTimeScheduler.h"
#include "support/WaitFor.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Platform::Rx;
using RxTest::MakeError;
using RxTest::Recorder;
using Ints = std::vector<int>;

TEST(RxVirtualTimeScheduler, RunsInDueOrderWhenAdvanced) {
    // The clock starts at 10, so a delay of 1 is due at 11 and a delay of 2 at 12.
    VirtualTimeScheduler scheduler(10.0);
    std::vector<std::string> log;
    scheduler.Schedule(2.0, [&] { log.push_back("b@" + std::to_string(int(scheduler.Now()))); });
    scheduler.Schedule(1.0, [&] {
        log.push_back("a@" + std::to_string(int(scheduler.Now())));
        // Due within the same advance: runs in it.
        scheduler.Schedule(0.5, [&] { log.push_back("a2"); });
    });
    scheduler.Schedule([&] { log.push_back("now"); });
    auto cancelled = scheduler.Schedule(1.0, [&] { log.push_back("cancelled"); });
    scheduler.Schedule(1.0, [&] { log.push_back("a'"); }); // same due time: scheduling order
    cancelled.Dispose();
    EXPECT_TRUE(log.empty());
    // Five actions were scheduled and one was disposed, which leaves b, a, "now" and a'. The
    // nested a2 does not exist until a runs.
    EXPECT_EQ(scheduler.PendingCount(), 4u);
    // Advances to 11.5. "now" is due at 10, a and a' at 11, and a2, scheduled at 11 with a delay
    // of 0.5, falls exactly on the target, so the bound is inclusive. b at 12 has to wait.
    scheduler.AdvanceBy(1.5);
    EXPECT_EQ(log, (std::vector<std::string>{"now", "a@11", "a'", "a2"}));
    EXPECT_DOUBLE_EQ(scheduler.Now(), 11.5);
    scheduler.AdvanceTo(5.0); // never backwards
    EXPECT_DOUBLE_EQ(scheduler.Now(), 11.5);
    // Running everything also moves the clock to the due time of what is left, which is why b logs
    // 12 and not 11.
    scheduler.RunAll();
    EXPECT_EQ(log.back(), "b@12");
    EXPECT_EQ(scheduler.PendingCount(), 0u);
}

TEST(RxThreadPoolScheduler, RunsOnWorkersAndHonoursDelayAndCancel) {
    ThreadPoolScheduler pool(1); // one worker: actions run one after another, in due order
    std::mutex mutex;
    std::vector<std::string> ran;
    std::set<std::thread::id> threads;
    auto record = [&](std::string what) {
        // The text is captured by value because the parameter is gone by the time a worker runs
        // the action; the mutex and the containers outlive the call and are shared by reference.
        return [&, what] {
            std::lock_guard lock(mutex);
            ran.push_back(what);
            threads.insert(std::this_thread::get_id());
        };
    };
    // The two clock readings bracket the first three Schedule calls. "delayed" is due no earlier
    // than before + 0.2 and "at once" no later than scheduled, so a gap under 0.2 proves that "at
    // once" was due first.
    const double before = pool.Now();
    pool.Schedule(0.2, record("delayed"));
    auto cancelled = pool.Schedule(0.1, record("cancelled"));
    pool.Schedule(record("at once"));
    const double scheduled = pool.Now();
    cancelled.Dispose();
    // Due after everything above, so once it ran the rest has had its turn.
    std::promise<void> last;
    pool.Schedule(0.3, [&] {
        record("last")();
        last.set_value();
    });
    auto lastRan = last.get_future();
    ASSERT_TRUE(TestSupport::WaitFor(lastRan));

    std::lock_guard lock(mutex);
    // The workers' thread ids must not include the id of the thread that scheduled the work.
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    if (scheduled - before < 0.2) {
        EXPECT_EQ(ran, (std::vector<std::string>{"at once", "delayed", "last"}));
    } else {
        // This thread stalled longer than the delay between the first and the third call, so
        // "at once" was really due later: only the cancellation can be checked.
        EXPECT_EQ(std::set<std::string>(ran.begin(), ran.end()),
                  (std::set<std::string>{"at once", "delayed", "last"}));
    }
}

TEST(RxThreadPoolScheduler, EscapedExceptionsGoToTheHandler) {
    std::promise<std::string> reported;
    auto what = reported.get_future();
    // The handler is called away from the test's thread, so the message travels back through a
    // promise, which the test waits on.
    Scheduler::SetUnhandledErrorHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            reported.set_value(ex.what());
        }
    });
    // A subscriber without an error handler on a pool thread: its error escapes the action.
    Throw<int>(MakeError("on pool")).SubscribeOn(Scheduler::ThreadPool()).Subscribe([](int) {});
    const bool arrived = TestSupport::WaitFor(what);
    // Cleared before the assertion: a failing ASSERT returns at once and would leave a handler
    // that refers to a destroyed promise.
    Scheduler::SetUnhandledErrorHandler(nullptr);
    ASSERT_TRUE(arrived);
    EXPECT_EQ(what.get(), "on pool");
}

TEST(RxScheduler, ImmediateAndMainThreadSlot) {
    int runs = 0;
    Scheduler::Immediate()->Schedule([&] { ++runs; });
    // Even the delayed action has finished when Schedule returns, since the count is read next
    // without any waiting.
    Scheduler::Immediate()->Schedule(0.001, [&] { ++runs; });
    EXPECT_EQ(runs, 2);

    // MainThread throws while the slot is empty, so HasMainThread is asked first. The old value is
    // kept to be put back at the end.
    auto previous = Scheduler::HasMainThread() ? Scheduler::MainThread() : nullptr;
    Scheduler::SetMainThread(nullptr);
    EXPECT_FALSE(Scheduler::HasMainThread());
    EXPECT_THROW(Scheduler::MainThread(), std::logic_error);
    auto virtualMain = std::make_shared<VirtualTimeScheduler>();
    Scheduler::SetMainThread(virtualMain);
    EXPECT_EQ(Scheduler::MainThread(), virtualMain);
    Scheduler::SetMainThread(previous);
}

TEST(RxObserveOn, DeliversThroughTheSchedulerInOrder) {
    auto scheduler = std::make_shared<VirtualTimeScheduler>();
    Subject<int> subject;
    Recorder<int> rec;
    auto subscription = rec.Attach(subject.ObserveOn(scheduler));
    subject.OnNext(1);
    subject.OnNext(2);
    subject.OnCompleted();
    EXPECT_TRUE(rec.values.empty());
    // One pass delivers both values and the completion, which had been waiting on the scheduler
    // since they were published.
    scheduler->RunDue();
    EXPECT_EQ(rec.values, (Ints{1, 2}));
    EXPECT_EQ(rec.completions, 1);

    // Disposal drops what is still queued.
    Subject<int> second;
    Recorder<int> dropped;
    auto sub2 = dropped.Attach(second.ObserveOn(scheduler));
    second.OnNext(1);
    sub2.Dispose();
    scheduler->RunDue();
    EXPECT_TRUE(dropped.values.empty());

    auto failed = std::make_shared<Recorder<int>>();
    // Errors take the same route as values: the source fails on subscription, yet the recorder
    // counts nothing until the scheduler runs.
    failed->Attach(Throw<int>(MakeError()).ObserveOn(scheduler));
    EXPECT_EQ(failed->errors, 0);
    scheduler->RunDue();
    EXPECT_EQ(failed->errors, 1);
}

TEST(RxObserveOn, APoolKeepsTheOrder) {
    constexpr int Count = 5000;
    std::mutex mutex;
    std::condition_variable done;
    std::vector<int> seen;
    bool completed = false;
    std::set<std::thread::id> threads;
    Range(0, Count)
        .ObserveOn(Scheduler::ThreadPool())
        .Subscribe(
            [&](int v) {
                std::lock_guard lock(mutex);
                seen.push_back(v);
                threads.insert(std::this_thread::get_id());
            },
            [&] {
                std::lock_guard lock(mutex);
                completed = true;
                // Notifying under the lock keeps the condition variable alive: the waiting test
                // cannot see completed, return and destroy it before this callback lets go of the
                // mutex.
                done.notify_one();
            });
    std::unique_lock lock(mutex);
    // The predicate covers a stream that completed before this thread began to wait, when the
    // notification would already have passed.
    ASSERT_TRUE(TestSupport::WaitFor(done, lock, [&] { return completed; }));
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(Count));
    // Compares position by position, because the count alone would not reveal two swapped
    // elements.
    for (int i = 0; i < Count; ++i) {
        ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
    }
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(RxSubscribeOn, SubscribesFromTheSchedulerAndCanBeCancelled) {
    auto scheduler = std::make_shared<VirtualTimeScheduler>();
    int subscriptions = 0;
    // Defer calls this function for each subscription, so the counter tells when, and whether, the
    // source was really subscribed.
    auto source = Defer([&] {
        ++subscriptions;
        return Range(1, 2);
    });
    Recorder<int> rec;
    rec.Attach(source.SubscribeOn(scheduler));
    EXPECT_EQ(subscriptions, 0);
    scheduler->RunDue();
    EXPECT_EQ(rec.values, (Ints{1, 2}));

    Recorder<int> cancelled;
    auto subscription = cancelled.Attach(source.SubscribeOn(scheduler));
    subscription.Dispose();
    scheduler->RunDue();
    // Still 1 from the first recorder: disposing before the scheduler ran kept the second
    // subscription from reaching the source.
    EXPECT_EQ(subscriptions, 1);
    EXPECT_TRUE(cancelled.values.empty());
}
