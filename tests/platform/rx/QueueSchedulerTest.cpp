/*
 * Checks that queued work waits until RunDue is called and then runs in due order, and that an
 * exception thrown by one action reaches the handler without ending the pass. The tests drive the
 * queue by hand and log what ran, so order is compared as plain lists.
 */
#include "platform/rx/QueueScheduler.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Platform::Rx;

TEST(RxQueueScheduler, RunsOnlyWhenItsOwnerRunsItInOrderAndHonoursCancel) {
    QueueScheduler queue;
    std::vector<std::string> ran;
    queue.Schedule([&] { ran.push_back("first"); });
    auto cancelled = queue.Schedule([&] { ran.push_back("cancelled"); });
    // A negative delay counts as already due and does not jump ahead of "first", which was
    // scheduled earlier.
    queue.Schedule(-1.0, [&] {
        ran.push_back("second");
        // Work scheduled by work runs in the same pass, after what was already due.
        queue.Schedule([&] { ran.push_back("nested"); });
    });
    queue.Schedule(3600.0, [&] { ran.push_back("in an hour"); });
    cancelled.Dispose();
    EXPECT_TRUE(ran.empty()); // never inside the call that scheduled it

    // The three are "first", "second" and "nested"; the disposed action is not counted, and the
    // hour-long one stays pending.
    EXPECT_EQ(queue.RunDue(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "nested"}));
    EXPECT_EQ(queue.Pending(), 1u);
    EXPECT_EQ(queue.RunDue(), 0u);
}

TEST(RxQueueScheduler, AThrowingActionGoesToTheHandlerAndTheRestStillRun) {
    QueueScheduler queue;
    std::vector<std::string> reported;
    Scheduler::SetUnhandledErrorHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            reported.push_back(ex.what());
        }
    });
    bool after = false;
    queue.Schedule([] { throw std::runtime_error("queued"); });
    queue.Schedule([&] { after = true; });
    queue.RunDue();
    // The handler captures a local vector by reference, so it is cleared before the test returns.
    Scheduler::SetUnhandledErrorHandler(nullptr);
    EXPECT_EQ(reported, std::vector<std::string>{"queued"});
    EXPECT_TRUE(after);
}
