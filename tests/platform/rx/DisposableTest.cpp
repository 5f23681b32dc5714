/*
 * Checks the rules for ending subscriptions, above all that a cleanup action runs once however
 * many handles or threads ask for it. The tests count the runs of small actions held by plain
 * handles, by a scoped owner, by a group, by a replaceable slot and by the state that links parent
 * and child subscriptions. A group or slot that is already disposed runs a late action at once
 * instead of keeping it.
 */
#include "platform/rx/Disposable.h"

#include "platform/rx/SubscriptionState.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Platform::Rx;

TEST(RxDisposable, ActionRunsOnceAcrossCopiesAndThreads) {
    std::atomic<int> runs{0};
    auto handle = Disposable::Create([&] { ++runs; });
    auto copy = handle;
    std::vector<std::thread> threads;
    // Four threads with 100 calls each and one call from this thread make 401 calls for a single
    // run.
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 100; ++k) {
                copy.Dispose();
            }
        });
    }
    handle.Dispose();
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(runs.load(), 1);
    Disposable::Empty().Dispose();
    EXPECT_TRUE(Disposable::Empty().IsEmpty());
}

TEST(RxDisposable, DroppingTheHandleDoesNotDispose) {
    int runs = 0;
    {
        auto handle = Disposable::Create([&] { ++runs; });
    }
    EXPECT_EQ(runs, 0);
    {
        ScopedDisposable scoped(Disposable::Create([&] { ++runs; }));
        // Moving hands the duty over, so leaving the block runs the action once although two
        // scoped objects are destroyed.
        ScopedDisposable moved = std::move(scoped);
    }
    EXPECT_EQ(runs, 1);
    ScopedDisposable released(Disposable::Create([&] { ++runs; }));
    // Release gives the action up without running it, so the count stays at 1.
    released.Release();
    EXPECT_EQ(runs, 1);
}

TEST(RxCompositeDisposable, DisposesItemsOnceAndLateItemsAtOnce) {
    int a = 0, b = 0, late = 0, removed = 0;
    // Held by a shared_ptr because the plain handle made from it below refers to the same group.
    auto group = std::make_shared<CompositeDisposable>();
    group->Add(Disposable::Create([&] { ++a; }));
    group->Add(Disposable::Create([&] { ++b; }));
    auto toRemove = Disposable::Create([&] { ++removed; });
    group->Add(toRemove);
    // Remove also disposes the item it takes out, and returns false once the item is no longer in
    // the group.
    EXPECT_TRUE(group->Remove(toRemove));
    EXPECT_FALSE(group->Remove(toRemove));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(group->Count(), 2u);
    Disposable asHandle(group);
    asHandle.Dispose();
    group->Dispose();
    EXPECT_TRUE(group->IsDisposed());
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    group->Add(Disposable::Create([&] { ++late; }));
    EXPECT_EQ(late, 1);
    EXPECT_EQ(group->Count(), 0u);
}

TEST(RxCompositeDisposable, ClearKeepsItUsableAndDestructionDisposes) {
    int runs = 0;
    {
        CompositeDisposable group;
        group.Add(Disposable::Create([&] { ++runs; }));
        // Clear disposes what the group holds but leaves it open, unlike Dispose, so the next item
        // is kept until the destructor disposes it.
        group.Clear();
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(group.IsDisposed());
        group.Add(Disposable::Create([&] { ++runs; }));
    }
    EXPECT_EQ(runs, 2);
}

TEST(RxSerialDisposable, ReplacingDisposesThePrevious) {
    int first = 0, second = 0, third = 0;
    SerialDisposable serial;
    serial.Set(Disposable::Create([&] { ++first; }));
    serial.Set(Disposable::Create([&] { ++second; }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    serial.Dispose();
    serial.Dispose();
    EXPECT_EQ(second, 1);
    serial.Set(Disposable::Create([&] { ++third; }));
    EXPECT_EQ(third, 1);
}

TEST(RxSubscriptionState, ChildrenEndWithTheParentAndTeardownRunsOnce) {
    auto parent = SubscriptionState::Make();
    auto child = parent->CreateChild();
    int runs = 0;
    child->Add(Disposable::Create([&] { ++runs; }));
    // TryTerminate only claims the end: the first call gets true, the next one false. The cleanup,
    // including that of the child, waits for RunTeardown, which does its work once even if it is
    // called again.
    EXPECT_TRUE(parent->TryTerminate());
    EXPECT_FALSE(parent->TryTerminate());
    EXPECT_FALSE(child->IsDisposed()); // teardown not run yet
    parent->RunTeardown();
    parent->RunTeardown();
    parent->Dispose();
    EXPECT_TRUE(child->IsDisposed());
    EXPECT_EQ(runs, 1);
}

TEST(RxSubscriptionState, TeardownFailureDoesNotSkipTheOthers) {
    auto state = SubscriptionState::Make();
    int runs = 0;
    state->Add(Disposable::Create([] { throw std::runtime_error("x"); }));
    state->Add(Disposable::Create([&] { ++runs; }));
    // The exception still reaches the caller, but it must not keep the other item from being
    // disposed.
    EXPECT_THROW(state->Dispose(), std::runtime_error);
    EXPECT_EQ(runs, 1);
}
