/*
 * Checks the stream helpers of ObservableEx and TupleEx by pushing values by hand into a Subject
 * and comparing what reaches the subscribers. Delivery in the stream tests is synchronous: when
 * OnNext, OnError or OnCompleted returns, the subscribers have already run, so an expectation can
 * follow on the next line without a clock or a wait. CountedSource is used where a test has to
 * know when a source is subscribed and released. The last test works without a stream and pins how
 * seconds become milliseconds and which delays Timer rejects.
 */
#include "reactive/ObservableEx.h"
#include "reactive/TupleEx.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Platform::Rx::Observable;
using Platform::Rx::Subject;
using Tavrin::Base::Utils::RxUtils::ObservableEx;
using Tavrin::Base::Utils::RxUtils::Tuple;
using Tavrin::Base::Utils::RxUtils::TupleEx;

TEST(ObservableEx, ComposeHandsTheSourceToThePipelineOnce) {
    Subject<int> source;
    int calls = 0;
    Observable<int> doubled = ObservableEx::Compose(source, [&calls](const Subject<int>& s) {
        ++calls;
        return s.Select([](int v) { return v * 2; });
    });
    // A pipeline may ignore its input altogether.
    Observable<int> unrelated =
        ObservableEx::Compose(source, [](const Subject<int>&) { return Platform::Rx::Return(7); });
    // The 7 lands first because Return emits during Subscribe, before the source is given its 4;
    // doubled then adds 4 * 2 = 8. The count stays at 1 because the pipeline runs when Compose is
    // called and not again on Subscribe.
    std::vector<int> got;
    doubled.Subscribe([&got](int v) { got.push_back(v); });
    unrelated.Subscribe([&got](int v) { got.push_back(v); });
    source.OnNext(4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, (std::vector<int>{7, 8}));
}

TEST(ObservableEx, SubscribeToCompletionRunsOnceAfterTheLastElement) {
    Subject<int> source;
    int completions = 0;
    auto subscription = ObservableEx::SubscribeToCompletion(source, [&] { ++completions; });
    source.OnNext(1);
    source.OnNext(2);
    source.OnNext(3);
    EXPECT_EQ(completions, 0);
    source.OnCompleted();
    EXPECT_EQ(completions, 1);

    Subject<int> other;
    int early = 0;
    // Disposing before the end withdraws the action, so the completion on the next line finds
    // nothing to run.
    ObservableEx::SubscribeToCompletion(other, [&] { ++early; }).Dispose();
    other.OnCompleted();
    EXPECT_EQ(early, 0);

    // No error handler: the error is raised out of the call that delivered it.
    Subject<int> failing;
    ObservableEx::SubscribeToCompletion(failing, [] {});
    EXPECT_THROW(failing.OnError(std::make_exception_ptr(std::runtime_error("x"))), std::runtime_error);
}

TEST(ObservableEx, ToColdSubscribesAtOnceAndReplaysHistory) {
    Subject<int> source;
    auto cold = ObservableEx::ToCold(source);
    EXPECT_TRUE(source.HasObservers()); // subscribed at the call, before anyone listens
    source.OnNext(1);
    std::vector<int> early;
    cold.Subscribe([&early](int v) { early.push_back(v); });
    EXPECT_EQ(early, (std::vector<int>{1}));
    source.OnNext(2);
    source.OnCompleted();
    EXPECT_EQ(early, (std::vector<int>{1, 2}));

    std::vector<int> late;
    bool completed = false;
    // The replay includes the ending: this subscriber arrives after OnCompleted, gets 1 and 2 from
    // the history and then its own completion, all before Subscribe returns.
    cold.Subscribe([&late](int v) { late.push_back(v); }, [&completed] { completed = true; });
    EXPECT_EQ(late, (std::vector<int>{1, 2}));
    EXPECT_TRUE(completed);
}

TEST(ObservableEx, ToColdReplaysAnErrorToLateSubscribers) {
    Subject<int> source;
    auto cold = ObservableEx::ToCold(source);
    source.OnNext(5);
    source.OnError(std::make_exception_ptr(std::runtime_error("gone")));
    std::vector<int> got;
    std::string error;
    cold.Subscribe([&got](int v) { got.push_back(v); },
                   [&error](std::exception_ptr e) {
                       try {
                           // An exception_ptr cannot be inspected directly, so the handler
                           // rethrows it to reach the message. The 5 still arrives although the
                           // source has already failed, because the history is delivered as well
                           // as the error.
                           std::rethrow_exception(e);
                       } catch (const std::runtime_error& x) {
                           error = x.what();
                       }
                   });
    EXPECT_EQ(got, (std::vector<int>{5}));
    EXPECT_EQ(error, "gone");
}

// Counts subscriptions to the source and lets the test publish into every live one.
struct CountedSource {
    int subscriptions = 0;
    int disposals = 0;
    Subject<int> feed;
    Observable<int> Stream() {
        // The lambda keeps a plain pointer to this object, so a CountedSource must outlive every
        // stream and subscription made from it; the tests declare it first for that reason to
        // hold.
        return Platform::Rx::Create<int>([this](Platform::Rx::Observer<int> observer) {
            ++subscriptions;
            // Only values are forwarded, so completing the feed would not complete the stream.
            auto inner = feed.Subscribe([observer](int v) { observer.OnNext(v); });
            return Platform::Rx::Disposable::Create([this, inner] {
                ++disposals;
                inner.Dispose();
            });
        });
    }
};

TEST(ObservableEx, ToHotSharesOneSourceSubscriptionWhileSubscribed) {
    CountedSource source;
    auto hot = ObservableEx::ToHot(source.Stream());
    // Building the hot stream does not touch the source; the first subscriber does.
    EXPECT_EQ(source.subscriptions, 0);
    std::vector<int> a, b;
    auto subA = hot.Subscribe([&a](int v) { a.push_back(v); });
    source.feed.OnNext(1);
    auto subB = hot.Subscribe([&b](int v) { b.push_back(v); });
    source.feed.OnNext(2);
    EXPECT_EQ(source.subscriptions, 1);
    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    EXPECT_EQ(b, (std::vector<int>{2})); // only what came after it subscribed
    // One of two subscribers leaves, so the shared source subscription must stay. It is released
    // when the last one goes, which is why disposals moves from 0 to 1 only after subB.
    subA.Dispose();
    EXPECT_EQ(source.disposals, 0);
    subB.Dispose();
    EXPECT_EQ(source.disposals, 1);
    // After the count of subscribers has dropped to zero, a new one starts a fresh source
    // subscription, so the total becomes 2.
    auto subC = hot.Subscribe();
    EXPECT_EQ(source.subscriptions, 2);
    subC.Dispose();
}

TEST(ObservableEx, ToConnectableHotSubscribesTheSourceOnlyOnConnect) {
    CountedSource source;
    auto connectable = ObservableEx::ToConnectableHot(source.Stream());
    std::vector<int> a, b;
    connectable.Subscribe([&a](int v) { a.push_back(v); });
    connectable.Subscribe([&b](int v) { b.push_back(v); });
    // This value is lost: nobody listens to the feed until Connect, and the two subscribers are
    // not sent it later.
    source.feed.OnNext(0);
    EXPECT_EQ(source.subscriptions, 0);
    auto connection = connectable.Connect();
    source.feed.OnNext(1);
    EXPECT_EQ(source.subscriptions, 1);
    EXPECT_EQ(a, (std::vector<int>{1}));
    EXPECT_EQ(b, (std::vector<int>{1}));
    // Disposing the connection detaches the source even though both subscribers are still
    // registered, so the 2 published below reaches neither list.
    connection.Dispose();
    EXPECT_EQ(source.disposals, 1);
    source.feed.OnNext(2);
    EXPECT_EQ(a, (std::vector<int>{1}));
}

TEST(ObservableEx, DoUnpacksTuplesAndPassesThemOnUnchanged) {
    Subject<Tuple<int, int>> pairs;
    std::vector<std::string> seen;
    std::vector<Tuple<int, int>> out;
    // The callback is a side effect of the stream, so it runs only once something subscribes; the
    // subscriber then receives the same tuple, not the unpacked items.
    ObservableEx::Do(pairs, [&seen](int a, int b) {
        seen.push_back(std::to_string(a) + "," + std::to_string(b));
    }).Subscribe([&out](const Tuple<int, int>& t) { out.push_back(t); });
    pairs.OnNext(Tuple(1, 10));
    pairs.OnNext(Tuple(2, 20));
    EXPECT_EQ(seen, (std::vector<std::string>{"1,10", "2,20"}));
    EXPECT_EQ(out, (std::vector<Tuple<int, int>>{Tuple(1, 10), Tuple(2, 20)}));

    Subject<Tuple<int, std::string, double>> triples;
    std::string three;
    ObservableEx::Do(triples, [&three](int a, const std::string& b, double c) {
        // The cast keeps the text short: to_string on the double 3.0 would give "3.000000" instead
        // of "3".
        three = std::to_string(a) + b + std::to_string(static_cast<int>(c));
    }).Subscribe();
    triples.OnNext(Tuple(1, std::string("-"), 3.0));
    EXPECT_EQ(three, "1-3");

    Subject<Tuple<int, int, int, int>> quads;
    int order = 0;
    ObservableEx::Do(quads, [&order](int a, int b, int c, int d) {
        // Each item gets its own decimal place, so 1, 2, 3, 4 gives 1234 and a swapped pair of
        // arguments would show as a different number.
        order = a * 1000 + b * 100 + c * 10 + d;
    }).Subscribe();
    quads.OnNext(Tuple(1, 2, 3, 4));
    EXPECT_EQ(order, 1234);
}

TEST(ObservableEx, DoPassesErrorsAndCompletionThrough) {
    Subject<Tuple<int, int>> pairs;
    bool completed = false;
    ObservableEx::Do(pairs, [](int, int) {
    }).Subscribe([](const Tuple<int, int>&) {}, [&] { completed = true; });
    pairs.OnCompleted();
    EXPECT_TRUE(completed);

    Subject<Tuple<int, int>> failing;
    bool failed = false;
    // The second handler is told apart by its signature: one taking an exception_ptr receives the
    // error, while the one without parameters above receives the completion.
    ObservableEx::Do(failing, [](int, int) {
    }).Subscribe([](const Tuple<int, int>&) {}, [&](std::exception_ptr) { failed = true; });
    failing.OnError(std::make_exception_ptr(std::runtime_error("x")));
    EXPECT_TRUE(failed);
}

TEST(TupleEx, SelectTupCallsTheSelectorWithTheItemsInOrder) {
    Subject<Tuple<int, int>> pairs;
    std::vector<int> sums;
    TupleEx::SelectTup(pairs, [](int a, int b) { return a + b; }).Subscribe([&sums](int v) {
        sums.push_back(v);
    });
    pairs.OnNext(Tuple(1, 2));
    pairs.OnNext(Tuple(3, 4));
    EXPECT_EQ(sums, (std::vector<int>{3, 7}));

    Subject<Tuple<int, int, int>> triples;
    std::vector<int> digits;
    TupleEx::SelectTup(triples, [](int a, int b, int c) {
        return a * 100 + b * 10 + c;
    }).Subscribe([&digits](int v) { digits.push_back(v); });
    triples.OnNext(Tuple(1, 2, 3));
    EXPECT_EQ(digits, (std::vector<int>{123}));

    Subject<Tuple<float, float, float, float>> quads;
    std::vector<std::string> texts;
    TupleEx::SelectTup(quads, [](float a, float b, float c, float d) {
        // The selector may change the element type: four floats become a string. Here 10 - 1 - 2 -
        // 3 = 4, and to_string prints six decimals.
        return std::to_string(a - b - c - d);
    }).Subscribe([&texts](const std::string& v) { texts.push_back(v); });
    quads.OnNext(Tuple(10.0f, 1.0f, 2.0f, 3.0f));
    EXPECT_EQ(texts, (std::vector<std::string>{"4.000000"}));
}

TEST(ObservableEx, TimerDelayRoundsToWholeMilliseconds) {
    struct Case {
        float seconds;
        std::int64_t ms;
    };
    // The value is rounded to the nearest millisecond, not truncated: 1.0004 s is 1000.4 ms and
    // gives 1000, while 0.0005 s is about half a millisecond and gives 1. Negative delays are
    // converted the same way, so -0.0005 s gives -1 and is not raised to zero.
    const Case cases[] = {{0.0f, 0},      {1.0004f, 1000}, {0.0005f, 1},   {0.0004f, 0},
                          {18.0f, 18000}, {-0.0005f, -1},  {-2.5f, -2500}, {0.0015f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ObservableEx::ToMilliseconds(c.seconds), c.ms);
    }
    EXPECT_THROW(ObservableEx::Timer(std::nanf("")), std::invalid_argument);
    EXPECT_THROW(ObservableEx::Timer(std::numeric_limits<float>::infinity()), std::overflow_error);
    EXPECT_THROW(ObservableEx::Timer(-std::numeric_limits<float>::infinity()), std::overflow_error);
    EXPECT_THROW(ObservableEx::Timer(1e30f), std::overflow_error);
    // The result needs more than 32 bits, and 1e12 has no exact float representation, so the
    // product must be formed in a wider type to come out exact.
    EXPECT_EQ(ObservableEx::ToMilliseconds(1e9f), 1000000000000);
}

} // namespace
