/*
 * Checks what subscribers of Subject, ReplaySubject and BehaviorSubject receive, when they receive
 * it, and when their handlers are released. Most tests attach Recorders, publish, and compare the
 * recorded values and end events with exact lists. The harder cases change the subscriber list
 * from inside a handler or from a second thread. In the threaded tests the publisher is joined
 * before the final results are read, because a delivery may still be running until then.
 */
#include "platform/rx/Subject.h"

#include "Recorder.h"
#include "platform/rx/BehaviorSubject.h"
#include "platform/rx/ReplaySubject.h"

#include <array>
#include <atomic>
#include <barrier>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace Platform::Rx;
using RxTest::MakeError;
using RxTest::Recorder;
using RxTest::TestError;
using Ints = std::vector<int>;

// Values published before a subscription or after the end are lost to a plain Subject's
// subscriber: early misses 0, late misses 0 and 1, and neither gets 3. The end itself is kept, so
// a subscriber that comes afterwards is told at once how the stream ended.
TEST(RxSubject, DeliversToCurrentSubscribersOnly) {
    Subject<int> subject;
    subject.OnNext(0);
    Recorder<int> early, late;
    early.Attach(subject);
    subject.OnNext(1);
    late.Attach(subject);
    subject.OnNext(2);
    subject.OnCompleted();
    subject.OnNext(3);
    EXPECT_EQ(early.values, (Ints{1, 2}));
    EXPECT_EQ(late.values, (Ints{2}));
    EXPECT_EQ(early.completions, 1);
    EXPECT_EQ(early.afterEnd, 0);

    Recorder<int> afterEnd;
    afterEnd.Attach(subject);
    EXPECT_EQ(afterEnd.completions, 1);
    EXPECT_FALSE(subject.HasObservers());

    Subject<int> failed;
    failed.OnError(MakeError());
    Recorder<int> afterError;
    afterError.Attach(failed);
    EXPECT_EQ(afterError.ErrorText(), "boom");
}

// Subscribing through one handle and publishing through the other shows that a copy refers to the
// same subscriber list.
TEST(RxSubject, CopiesShareOneSubject) {
    Subject<int> subject;
    Subject<int> copy = subject;
    Recorder<int> rec;
    rec.Attach(copy);
    subject.OnNext(1);
    EXPECT_EQ(rec.values, Ints{1});
}

TEST(RxSubject, ReentrantUseDuringDeliveryIsSafe) {
    Subject<int> subject;
    std::vector<std::string> log;
    // Declared before the first handler so that the handler can capture it by reference; it is
    // filled in before anything is published.
    Disposable second;
    Recorder<int> added;
    // The first subscriber publishes, subscribes another observer and disposes the second.
    subject.Subscribe([&](int v) {
        log.push_back("a" + std::to_string(v));
        if (v == 1) {
            second.Dispose();
            added.Attach(subject);
            // This runs inside the delivery of 1. The new observer gets 2 but not 1, since it
            // joined after that publication began, and the second subscriber gets neither, as it
            // was disposed before its turn came.
            subject.OnNext(2);
        }
    });
    second = subject.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
    subject.OnNext(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(added.values, Ints{2});

    // Disposing itself during delivery.
    Subject<int> self;
    Disposable own;
    int seen = 0;
    own = self.Subscribe([&](int) {
        ++seen;
        own.Dispose();
    });
    self.OnNext(1);
    self.OnNext(2);
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(self.HasObservers());

    // Completing from inside a delivery.
    Subject<int> ending;
    Recorder<int> rec;
    ending.Subscribe([&](int) { ending.OnCompleted(); });
    rec.Attach(ending);
    // Whether rec still gets the 1 is left open; what counts is a single completion with nothing
    // after it.
    ending.OnNext(1);
    EXPECT_EQ(rec.completions, 1);
    EXPECT_EQ(rec.afterEnd, 0);
}

// The throwing handler subscribes first, so rec is reached only if the subject carries on past the
// exception. The exception is not swallowed: it comes out of OnCompleted once the others have been
// told.
TEST(RxSubject, OneFailingSubscriberDoesNotStopTheOthersOnCompletion) {
    Subject<int> subject;
    subject.Subscribe([](int) {}, [] { throw TestError("observer"); });
    Recorder<int> rec;
    rec.Attach(subject);
    EXPECT_THROW(subject.OnCompleted(), TestError);
    EXPECT_EQ(rec.completions, 1);
}

TEST(RxSubject, SubscribeAndDisposeWhilePublishingOnAnotherThread) {
    Subject<int> subject;
    std::atomic<bool> stop{false};
    // How many elements reach the short-lived subscribers depends on timing, so no total is
    // checked. Relaxed order is enough because no other data is published through this counter.
    std::atomic<long> delivered{0};
    Recorder<int> steady;
    steady.Attach(subject);
    std::thread publisher([&] {
        for (int i = 0; i < 20000; ++i) {
            subject.OnNext(i);
        }
        stop = true;
    });
    while (!stop) {
        auto subscription =
            subject.Subscribe([&](int) { delivered.fetch_add(1, std::memory_order_relaxed); });
        subscription.Dispose();
    }
    publisher.join();
    // Steady was attached before the publisher started, so it must have all of 0 to 19999 in
    // order, however often the list changed meanwhile.
    ASSERT_EQ(steady.values.size(), 20000u);
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(steady.values[static_cast<std::size_t>(i)], i);
    }
    EXPECT_EQ(steady.afterEnd, 0);
}

// The argument 2 bounds the history, so lastTwo has dropped 1 by the time b attaches, while all
// keeps everything. An error does not clear the history: late gets the four values and then the
// error, and the 5 sent after it is ignored.
TEST(RxReplaySubject, ReplaysHistoryAndTerminalEvent) {
    ReplaySubject<int> all;
    ReplaySubject<int> lastTwo(2);
    for (int v : {1, 2, 3}) {
        all.OnNext(v);
        lastTwo.OnNext(v);
    }
    Recorder<int> a, b;
    a.Attach(all);
    b.Attach(lastTwo);
    EXPECT_EQ(a.values, (Ints{1, 2, 3}));
    EXPECT_EQ(b.values, (Ints{2, 3}));
    all.OnNext(4);
    all.OnError(MakeError());
    all.OnNext(5);
    Recorder<int> late;
    late.Attach(all);
    EXPECT_EQ(a.values, (Ints{1, 2, 3, 4}));
    EXPECT_EQ(late.values, (Ints{1, 2, 3, 4}));
    EXPECT_EQ(late.errors, 1);
    EXPECT_EQ(a.afterEnd + late.afterEnd, 0);
}

TEST(RxReplaySubject, DisposeDuringReplayStopsIt) {
    ReplaySubject<int> subject;
    for (int v : {1, 2, 3}) {
        subject.OnNext(v);
    }
    // Take ends after the second of three replayed values, while the subscribing call is still
    // running. The subject must then skip the 3 and also leave no entry behind in its list.
    auto taken = subject.Take(2);
    Recorder<int> rec;
    rec.Attach(taken);
    EXPECT_EQ(rec.values, (Ints{1, 2}));
    EXPECT_FALSE(subject.HasObservers());
}

// The nested OnNext returns before its value is delivered to this handler, and 2 follows once the
// handler is done with 1. Immediate delivery would give 1, 2, -1 instead.
TEST(RxReplaySubject, ReentrantPublicationIsQueuedInOrder) {
    ReplaySubject<int> subject;
    std::vector<int> seen;
    subject.Subscribe([&](int v) {
        seen.push_back(v);
        if (v == 1) {
            subject.OnNext(2);
            seen.push_back(-1); // runs before 2 is delivered here
        }
    });
    subject.OnNext(1);
    EXPECT_EQ(seen, (Ints{1, -1, 2}));
}

// Publishing on one thread while another subscribes: each subscriber sees every element exactly
// once and in order, whether it came from the history or live.
TEST(RxReplaySubject, ExactlyOnceWhenPublishAndSubscribeRace) {
    for (int round = 0; round < 50; ++round) {
        ReplaySubject<int> subject;
        constexpr int Count = 200;
        std::vector<Recorder<int>> recorders(8);
        // Both threads wait here, so publishing and subscribing start together and are likely to
        // overlap.
        std::barrier start(2);
        std::thread publisher([&] {
            start.arrive_and_wait();
            for (int i = 0; i < Count; ++i) {
                subject.OnNext(i);
            }
            subject.OnCompleted();
        });
        start.arrive_and_wait();
        // The recorders attach one after another, so they join at different points of the stream.
        // One that comes after OnCompleted must still get all 200 values and the completion from
        // the history.
        for (auto& rec : recorders) {
            rec.Attach(subject);
        }
        publisher.join();
        for (auto& rec : recorders) {
            ASSERT_EQ(rec.values.size(), static_cast<std::size_t>(Count));
            for (int i = 0; i < Count; ++i) {
                ASSERT_EQ(rec.values[static_cast<std::size_t>(i)], i);
            }
            ASSERT_EQ(rec.completions, 1);
            ASSERT_EQ(rec.afterEnd, 0);
        }
    }
}

// The ready-signal shape: one value, published once on a worker while the main thread subscribes.
TEST(RxReplaySubject, OneValueSignalArrivesExactlyOnce) {
    for (int round = 0; round < 500; ++round) {
        ReplaySubject<Unit> ready(1);
        // Atomic because the handler may run on either thread: on the worker when the value
        // arrives live, on this one when it is replayed.
        std::atomic<int> calls{0};
        std::barrier start(2);
        std::thread worker([&] {
            start.arrive_and_wait();
            ready.OnNext(Unit{});
        });
        start.arrive_and_wait();
        ready.Subscribe([&](Unit) { calls.fetch_add(1); });
        worker.join();
        ASSERT_EQ(calls.load(), 1) << "round " << round;
    }
}

// A new subscriber gets the current value at once, so first starts with 5 and second with 6. After
// an error there is no current value to give, and Value throws the stored error instead.
TEST(RxBehaviorSubject, StartsWithTheCurrentValue) {
    BehaviorSubject<int> subject(5);
    EXPECT_EQ(subject.Value(), 5);
    Recorder<int> first;
    first.Attach(subject);
    subject.OnNext(6);
    Recorder<int> second;
    second.Attach(subject);
    EXPECT_EQ(first.values, (Ints{5, 6}));
    EXPECT_EQ(second.values, Ints{6});
    EXPECT_EQ(subject.Value(), 6);
    subject.OnError(MakeError());
    EXPECT_THROW((void)subject.Value(), TestError);
    EXPECT_EQ(first.errors, 1);
}

// A late subscriber gets the end only: the value it would have replayed belongs to a finished stream.
TEST(RxBehaviorSubject, AfterTheEndOnlyTheTerminalEvent) {
    for (bool failed : {false, true}) {
        BehaviorSubject<int> subject(13);
        if (failed) {
            subject.OnError(MakeError());
        } else {
            subject.OnCompleted();
        }
        Recorder<int> late;
        late.Attach(subject);
        EXPECT_TRUE(late.values.empty()) << "failed " << failed;
        EXPECT_EQ(late.completions, failed ? 0 : 1);
        EXPECT_EQ(late.errors, failed ? 1 : 0);
        EXPECT_FALSE(subject.HasObservers());
    }
}

TEST(RxBehaviorSubject, ExactlyOnceWhenPublishAndSubscribeRace) {
    for (int round = 0; round < 200; ++round) {
        BehaviorSubject<int> subject(0);
        std::barrier start(2);
        std::thread publisher([&] {
            start.arrive_and_wait();
            for (int i = 1; i <= 20; ++i) {
                subject.OnNext(i);
            }
        });
        // The first value can be anything from 0 to 20, depending on how far the publisher has
        // got, so each value is compared with the one before it. If all were published already,
        // the recorder holds just 20.
        start.arrive_and_wait();
        Recorder<int> rec;
        rec.Attach(subject);
        publisher.join();
        // Starts at whatever was current, then every later value once, in order, up to the last.
        ASSERT_FALSE(rec.values.empty());
        for (std::size_t i = 1; i < rec.values.size(); ++i) {
            ASSERT_EQ(rec.values[i], rec.values[i - 1] + 1);
        }
        ASSERT_EQ(rec.values.back(), 20);
    }
}

// A handler that destroys the owner of the subject delivering to it (and with it the last
// handle): the publication still finishes safely for the other subscribers.
TEST(RxSubject, LastHandleDroppedDuringDelivery) {
    auto owner = std::make_unique<Subject<int>>();
    Recorder<int> later;
    // The handler destroys the Subject whose OnNext is still running, so the publication cannot
    // depend on that object to reach the next subscriber.
    owner->Subscribe([&](int) { owner.reset(); });
    later.Attach(*owner);
    owner->OnNext(1);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(later.values, Ints{1});
}

// Whatever a handler holds is let go by the end of Dispose (or of the publication that
// disposes it), whether its node fits the subscription's own block or not, typed or erased.
TEST(RxSubject, ADisposedObserverIsDestroyedByTheEndOfDispose) {
    struct Case {
        const char* name;
        // The shared pointer serves as a probe: once subscribe returns, the copies left beside the
        // test's own belong to the subscription, and use_count tells when they are gone.
        std::function<Disposable(const Subject<int>&, std::shared_ptr<int>)> subscribe;
    };
    const std::vector<Case> cases = {
        {"plain",
         [](const Subject<int>& s, std::shared_ptr<int> held) { return s.Subscribe([held](int) {}); }},
        {"typed chain",
         [](const Subject<int>& s, std::shared_ptr<int> held) {
             return s.Select([](int v) { return v * 2; })
                 .Where([](int v) { return v > 0; })
                 .Subscribe([held](int) {});
         }},
        {"erased chain",
         [](const Subject<int>& s, std::shared_ptr<int> held) {
             // Here the probe sits in the operator's function, not in the final handler, so the
             // whole erased chain has to be released. The local Observable is gone on return and
             // does not keep it alive.
             Observable<int> erased = s.Select([held](int v) { return v + *held; });
             return erased.Subscribe([](int) {});
         }},
        {"too big for the block",
         [](const Subject<int>& s, std::shared_ptr<int> held) {
             // Sized from RoomSize, so the handler stays too large for the block even if that
             // constant changes.
             std::array<char, 4 * SubscriptionState::RoomSize> bulk{};
             return s.Subscribe([held, bulk](int) { (void)bulk; });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Subject<int> subject;
        auto held = std::make_shared<int>(1);
        // Keeps a second observer in the list, so disposal takes out one entry among others rather
        // than emptying it.
        auto other = subject.Subscribe([](int) {});
        auto subscription = c.subscribe(subject, held);
        subject.OnNext(1);
        // Without this, the check after Dispose would also pass for a subscription that never held
        // the pointer.
        EXPECT_GT(held.use_count(), 1);
        subscription.Dispose();
        EXPECT_EQ(held.use_count(), 1);

        // Disposed from inside a delivery: let go when that publication ends.
        Disposable self;
        self = c.subscribe(subject, held);
        // Subscribed after self, so self has already been given the 2 when it is disposed, within
        // the same publication.
        auto disposer = subject.Subscribe([&](int) { self.Dispose(); });
        subject.OnNext(2);
        EXPECT_EQ(held.use_count(), 1);

        // The subject's end lets go of every observer too.
        auto ending = c.subscribe(subject, held);
        // The Disposable is still in scope here, so the observer must be released even though its
        // handle lives on.
        subject.OnCompleted();
        EXPECT_EQ(held.use_count(), 1);
    }
}

// Subscribers leave and join in any order: the others keep getting every element once, in the
// order they subscribed, also across the list growing.
TEST(RxSubject, SubscriptionOrderSurvivesLeavingAndJoining) {
    Subject<int> subject;
    std::vector<int> log;
    std::vector<Disposable> subscriptions;
    auto join = [&](int id) {
        subscriptions.push_back(subject.Subscribe([&log, id](int) { log.push_back(id); }));
    };
    for (int id = 0; id < 6; ++id) {
        join(id);
    }
    subscriptions[1].Dispose();
    subscriptions[4].Dispose();
    subscriptions[5].Dispose();
    // The newcomer goes to the end and does not take the place that 1 left; otherwise the log
    // would read 0, 6, 2, 3.
    join(6);
    subject.OnNext(0);
    EXPECT_EQ(log, (std::vector<int>{0, 2, 3, 6}));
    // Thirteen more subscribers make the list grow after it has had gaps, which must neither
    // reorder nor repeat anyone.
    for (int id = 7; id < 20; ++id) {
        join(id);
    }
    subscriptions[0].Dispose();
    log.clear();
    subject.OnNext(1);
    std::vector<int> expected{2, 3, 6};
    for (int id = 7; id < 20; ++id) {
        expected.push_back(id);
    }
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(subject.HasObservers());
    // Four of these were disposed above, so this also checks that a second Dispose does nothing.
    for (auto& s : subscriptions) {
        s.Dispose();
    }
    EXPECT_FALSE(subject.HasObservers());
}
