/*
 * Checks how a completion source ends its task: the first result, exception or cancellation wins,
 * and Result returns the value or throws. It also fixes where continuations run, which depends on
 * whether they were attached before or after the end.
 */
#include "platform/sdk/Task.h"

#include "support/WaitFor.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace Platform::Sdk;

TEST(TaskTest, ContinuationRunsOnTheCompletingThreadOrAPoolThreadWhenAttachedLate) {
    TaskCompletionSource<int> source;
    std::thread::id ranOn;
    source.GetTask().ContinueWith([&](const Task<int>& task) {
        ranOn = std::this_thread::get_id();
        EXPECT_EQ(task.Result(), 7);
    });
    std::thread completer([&] { source.SetResult(7); });
    const auto completerId = completer.get_id();
    // The continuation runs inside SetResult, so after the join it has finished and the plain
    // ranOn can be read without a lock.
    completer.join();
    EXPECT_EQ(ranOn, completerId);

    std::atomic<bool> late{false};
    std::atomic<bool> inline_{false};
    const auto caller = std::this_thread::get_id();
    // The task has already ended here; the continuation must still run, but not inside this call.
    source.GetTask().ContinueWith([&](const Task<int>&) {
        inline_ = std::this_thread::get_id() == caller;
        late = true;
    });
    ASSERT_TRUE(TestSupport::WaitFor([&] { return late.load(); }));
    EXPECT_FALSE(inline_.load());
}

TEST(TaskTest, TheFirstEndingWinsAndFailuresSurfaceFromResult) {
    TaskCompletionSource<int> faulted;
    EXPECT_TRUE(faulted.SetException(std::make_exception_ptr(std::runtime_error("down"))));
    // False tells a late caller that the task had already ended and its outcome was kept.
    EXPECT_FALSE(faulted.SetResult(1));
    EXPECT_FALSE(faulted.SetCanceled());
    const auto task = faulted.GetTask();
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_THROW(task.Result(), std::runtime_error);

    TaskCompletionSource<int> canceled;
    canceled.SetCanceled();
    EXPECT_TRUE(canceled.GetTask().IsCanceled());
    EXPECT_TRUE(canceled.GetTask().IsCompleted());
    EXPECT_THROW(canceled.GetTask().Result(), TaskCanceledException);
}

} // namespace
