/*
 * Checks the stream operators, factories and Subscribe overloads for the values they deliver, how
 * they end and when they let go of their sources. Sources are either ranges and constants, which
 * deliver while being subscribed, or subjects, which a test drives by hand and whose HasObservers
 * tells whether an operator has left. Copies of a subject act on the same stream, so lambdas can
 * return or capture them by value. Recorders gather values, completions, errors and anything that
 * arrives after the end. The common rule is that a stream ends at most once and that nothing
 * follows its end.
 */
#include "Recorder.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"
#include "platform/rx/VirtualTimeScheduler.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

using namespace Platform::Rx;
using RxTest::MakeError;
using RxTest::Recorder;
using RxTest::TestError;
using Ints = std::vector<int>;

namespace {

// Suits sources that deliver everything during Attach, since callers read the result straight
// away. Tests that push elements later attach a recorder of their own.
template <class S>
Recorder<ValueOf<S>> Record(const S& source) {
    Recorder<ValueOf<S>> recorder;
    recorder.Attach(source);
    return recorder;
}

// Runs one operator over a subject: values, completion, error passing and disposal.
template <class Apply>
void CheckPassesEndsAndStops(Apply apply, Ints input,
                             std::vector<ValueOf<decltype(apply(Subject<int>()))>> expected) {
    using R = ValueOf<decltype(apply(Subject<int>()))>;
    {
        Subject<int> source;
        Recorder<R> rec;
        rec.Attach(apply(source));
        for (int v : input) {
            source.OnNext(v);
        }
        source.OnCompleted();
        EXPECT_EQ(rec.values, expected);
        EXPECT_EQ(rec.completions, 1);
        EXPECT_EQ(rec.errors, 0);
        EXPECT_EQ(rec.afterEnd, 0);
    }
    {
        // The error is the first event, so operators that act on an empty source, such as
        // DefaultIfEmpty, or on its end, such as Concat, must tell an error from a completion.
        Subject<int> source;
        Recorder<R> rec;
        rec.Attach(apply(source));
        source.OnError(MakeError("upstream"));
        EXPECT_EQ(rec.errors, 1);
        EXPECT_EQ(rec.ErrorText(), "upstream");
        EXPECT_EQ(rec.completions, 0);
    }
    {
        // Disposal comes before the first element, so the values must stay empty. An operator that
        // emits while being subscribed, such as StartWith, does not fit this helper for that
        // reason.
        Subject<int> source;
        Recorder<R> rec;
        auto subscription = rec.Attach(apply(source));
        subscription.Dispose();
        subscription.Dispose(); // idempotent
        for (int v : input) {
            source.OnNext(v);
        }
        source.OnCompleted();
        EXPECT_TRUE(rec.values.empty());
        EXPECT_FALSE(rec.Ended());
        EXPECT_FALSE(source.HasObservers());
    }
}

} // namespace

TEST(RxOperators, SelectWhereScanOnSubjects) {
    CheckPassesEndsAndStops([](auto s) { return s.Select([](int x) { return x * 10; }); }, {1, 2, 3},
                            {10, 20, 30});
    CheckPassesEndsAndStops([](auto s) { return s.Where([](int x) { return x % 2 == 1; }); }, {1, 2, 3},
                            {1, 3});
    // The seed itself is not emitted: the first value is 100 + 1 = 101, followed by 103 and 106.
    CheckPassesEndsAndStops([](auto s) { return s.Scan(100, [](int a, int x) { return a + x; }); }, {1, 2, 3},
                            {101, 103, 106});
    // Without a seed the first element passes unchanged and starts the running product: 2, then 2
    // * 3 = 6, then 6 * 4 = 24.
    CheckPassesEndsAndStops([](auto s) { return s.Scan([](int a, int x) { return a * x; }); }, {2, 3, 4},
                            {2, 6, 24});
    CheckPassesEndsAndStops([](auto s) { return s.Skip(2); }, {1, 2, 3, 4}, {3, 4});
    CheckPassesEndsAndStops(
        [](auto s) { return s.Pairwise().Select([](Pair<int> p) { return p.Previous * 10 + p.Current; }); },
        {1, 2, 3}, {12, 23});
    // The default appears only for an empty source; in the next case a single element is enough to
    // suppress it.
    CheckPassesEndsAndStops([](auto s) { return s.DefaultIfEmpty(7); }, {}, {7});
    CheckPassesEndsAndStops([](auto s) { return s.DefaultIfEmpty(7); }, {1}, {1});
    CheckPassesEndsAndStops([](auto s) { return s.Do([](int) {}); }, {1, 2}, {1, 2});
    CheckPassesEndsAndStops([](auto s) { return s.AsUnit().Select([](Unit) { return 1; }); }, {5, 6}, {1, 1});
    CheckPassesEndsAndStops([](auto s) { return Observable<int>(s).Select([](int x) { return -x; }); },
                            {1, 2}, {-1, -2});
    CheckPassesEndsAndStops([](auto s) { return s.Concat(Return(9)); }, {1, 2}, {1, 2, 9});
    // The count is the total number of rounds, so Repeat(1) plays the source once.
    CheckPassesEndsAndStops([](auto s) { return s.Repeat(1); }, {1, 2}, {1, 2});
    // The second argument of Range is a count: element 1 opens Range(10, 2), which gives 10 and
    // 11.
    CheckPassesEndsAndStops([](auto s) { return s.SelectMany([](int x) { return Range(x * 10, 2); }); },
                            {1, 2}, {10, 11, 20, 21});
    // The pairs are 1 with 100 and 2 with 101. The numbers left over in the range do not keep the
    // zip open once the subject has completed.
    CheckPassesEndsAndStops([](auto s) { return s.Zip(Range(100, 5), [](int a, int b) { return a + b; }); },
                            {1, 2}, {101, 103});
}

TEST(RxOperators, EarlyCompletingOperatorsStopTheSource) {
    Subject<int> source;
    Recorder<int> take, takeWhile, first, firstMatch;
    take.Attach(source.Take(2));
    takeWhile.Attach(source.TakeWhile([](int x) { return x < 3; }));
    first.Attach(source.First());
    firstMatch.Attach(source.First([](int x) { return x > 1; }));
    // The operators end at different elements: the plain First at 1, Take(2) and the matching
    // First at 2, and TakeWhile at 3, which it does not pass on.
    for (int v : {1, 2, 3, 4}) {
        source.OnNext(v);
    }
    EXPECT_EQ(take.values, (Ints{1, 2}));
    EXPECT_EQ(takeWhile.values, (Ints{1, 2}));
    EXPECT_EQ(first.values, (Ints{1}));
    EXPECT_EQ(firstMatch.values, (Ints{2}));
    for (auto* rec : {&take, &takeWhile, &first, &firstMatch}) {
        EXPECT_EQ(rec->completions, 1);
        EXPECT_EQ(rec->afterEnd, 0);
    }
    // Their subscriptions left the subject when they completed.
    EXPECT_FALSE(source.HasObservers());

    // A synchronous source stops at once too.
    int produced = 0;
    // Do sits in front of Take and counts what Range really produced, so 3 shows that its loop
    // broke off instead of running on with the rest ignored.
    Range(0, 1000000).Do([&](int) { ++produced; }).Take(3).Subscribe([](int) {});
    EXPECT_EQ(produced, 3);
    // Nothing is taken, but the stream still has to complete.
    EXPECT_EQ(Record(Range(0, 5).Take(0)).completions, 1);
}

// Every operator that ends its observer leaves its sources at that moment, also where the
// stream around it runs on: a zip partner that has not emitted, the outer stream of a
// select-many whose inner streams run, a scheduler that has not delivered the end yet.
TEST(RxOperators, AnOperatorThatEndsItsObserverLeavesItsSourcesAtOnce) {
    // The second subject serves as a zip partner, an inner stream or a fallback. Each run gets a
    // fresh pair, so no subscription carries over from one case to the next.
    struct Sources {
        Subject<int> main, other;
    };
    // The operators return different types; storing them as Observable<int> lets one table hold
    // them all.
    struct Case {
        const char* name;
        std::function<Observable<int>(const Sources&)> build;
        std::function<void(const Sources&)> drive; // ends the operator while its sources still run
    };
    // The value 9 serves both ways of ending a stream: it makes failAt9 throw and below8 turn
    // false.
    auto failAt9 = [](int x) {
        if (x == 9) {
            throw TestError("user");
        }
        return x;
    };
    auto below8 = [](int x) { return x < 8; };
    auto feed = [](const Subject<int>& subject, Ints values) {
        for (int v : values) {
            subject.OnNext(v);
        }
    };
    const std::vector<Case> cases = {
        {"Take", [](const Sources& s) { return s.main.Take(2); },
         [&](const Sources& s) {
             feed(s.main, {1, 2});
         }},
        {"First", [](const Sources& s) { return s.main.First([](int x) { return x > 0; }); },
         [&](const Sources& s) { feed(s.main, {1}); }},
        {"TakeWhile", [&](const Sources& s) { return s.main.TakeWhile(below8); },
         [&](const Sources& s) {
             feed(s.main, {1, 9});
         }},
        {"Zip", [](const Sources& s) { return s.main.Zip(s.other, [](int a, int b) { return a + b; }); },
         [&](const Sources& s) {
             // The partner leaves a 10 queued and completes. The 1 from main uses up that value,
             // no further pair is possible, and so the zip has to end while main is still open.
             s.other.OnNext(10);
             s.other.OnCompleted();
             feed(s.main, {1});
         }},
        {"Concat", [&](const Sources& s) { return Return(1).Concat(s.main.TakeWhile(below8)); },
         [&](const Sources& s) { feed(s.main, {9}); }},
        {"Catch",
         [&](const Sources& s) {
             // TakeWhile ends normally at 9, so the handler is not called and Catch has to pass on
             // a plain completion.
             return s.main.TakeWhile(below8).Catch([](std::exception_ptr) { return Return(0); });
         },
         [&](const Sources& s) {
             feed(s.main, {1, 9});
         }},
        {"Catch fallback",
         [&](const Sources& s) {
             // The 9 makes Select throw, the handler switches to the second subject, and the 2 fed
             // there ends Take(1).
             return s.main.Select(failAt9).Catch([s](std::exception_ptr) { return s.other.Take(1); });
         },
         [&](const Sources& s) {
             feed(s.main, {1, 9});
             feed(s.other, {2});
         }},
        {"SelectMany", [](const Sources& s) { return s.main.SelectMany([s](int) { return s.other; }); },
         [&](const Sources& s) {
             // The 1 opens an inner stream. Its error then ends the whole stream, so main must be
             // left although it has not ended itself.
             feed(s.main, {1});
             s.other.OnError(MakeError());
         }},
        {"SelectMany outer",
         [&](const Sources& s) {
             return s.main.TakeWhile(below8).SelectMany([](int x) { return Return(x); });
         },
         [&](const Sources& s) {
             // The inner stream for 1 finishes at once, so the 9 that ends the outer side also
             // ends the whole.
             feed(s.main, {1, 9});
         }},
        {"DefaultIfEmpty",
         [](const Sources& s) { return s.main.TakeWhile([](int x) { return x < 0; }).DefaultIfEmpty(1); },
         [&](const Sources& s) { feed(s.main, {9}); }},
        {"Repeat", [](const Sources& s) { return s.main.Take(1).Repeat(2); },
         [&](const Sources& s) {
             // The 1 ends the first round and Repeat subscribes again straight away, so the 2
             // already ends the second and last round.
             feed(s.main, {1, 2});
         }},
        {"Select throwing", [&](const Sources& s) { return s.main.Select(failAt9); },
         [&](const Sources& s) {
             feed(s.main, {1, 9});
         }},
        {"Do throwing", [&](const Sources& s) { return s.main.Do([&](int x) { failAt9(x); }); },
         [&](const Sources& s) {
             // Do ignores what its function returns; only the throw at 9 ends the stream.
             feed(s.main, {1, 9});
         }},
        {"ObserveOn",
         [&](const Sources& s) { return s.main.TakeWhile(below8).ObserveOn(Scheduler::Immediate()); },
         [&](const Sources& s) {
             feed(s.main, {1, 9});
         }},
    };
    auto scheduler = std::make_shared<VirtualTimeScheduler>();
    Subject<int> partner; // never emits
    // Cleanup that waited for the whole chain to end could pass when the operator stands alone,
    // and would show up in the other contexts.
    const std::vector<std::pair<const char*, std::function<Observable<int>(Observable<int>)>>> contexts = {
        {"alone", [](Observable<int> s) { return s; }},
        {"zipped", [&](Observable<int> s) { return s.Zip(partner, [](int a, int) { return a; }); }},
        {"outer of SelectMany",
         [](Observable<int> s) { return s.SelectMany([](int v) { return Never<int>().StartWith(v); }); }},
        {"observed later", [&](Observable<int> s) { return s.ObserveOn(scheduler); }},
    };
    for (const auto& c : cases) {
        for (const auto& [where, wrap] : contexts) {
            Sources sources;
            Recorder<int> rec;
            auto subscription = rec.Attach(wrap(c.build(sources)));
            c.drive(sources);
            // Asked before RunAll, because leaving the sources must not depend on the scheduler
            // having delivered the end.
            EXPECT_FALSE(sources.main.HasObservers()) << c.name << ", " << where;
            EXPECT_FALSE(sources.other.HasObservers()) << c.name << ", " << where;
            scheduler->RunAll();
            // At most one rather than exactly one: when zipped or used as the outer stream, the
            // chain can stay open after the operator inside it has completed.
            EXPECT_LE(rec.completions + rec.errors, 1) << c.name << ", " << where;
            EXPECT_EQ(rec.afterEnd, 0) << c.name << ", " << where;
            subscription.Dispose();
        }
    }
}

TEST(RxOperators, FirstOfEmptyFailsAndErrorsPass) {
    // An empty source has no first element, so its completion becomes an EmptySequenceError. A
    // predicate that matches nothing ends in an error too.
    auto empty = Record(Empty<int>().First());
    EXPECT_EQ(empty.errors, 1);
    EXPECT_THROW(std::rethrow_exception(empty.error), EmptySequenceError);
    auto noMatch = Record(Range(0, 3).First([](int x) { return x > 10; }));
    EXPECT_EQ(noMatch.errors, 1);
    auto failed = Record(Throw<int>(MakeError()).First());
    EXPECT_EQ(failed.ErrorText(), "boom");
}

TEST(RxOperators, ThrowingUserFunctionsFailTheStream) {
    auto thrower = [](int x) -> int {
        if (x == 2) {
            throw TestError("user");
        }
        return x;
    };
    std::vector<Recorder<int>> recorders;
    Subject<int> source;
    auto attach = [&](auto obs) {
        recorders.emplace_back();
        recorders.back().Attach(obs);
    };
    // Recorders are subscribed where they stand in the vector. With room for eight, the seven
    // attached below are added without the vector moving any of them.
    recorders.reserve(8);
    attach(source.Select(thrower));
    attach(source.Where([&](int x) { return thrower(x) > 0; }));
    attach(source.Scan(0, [&](int a, int x) { return a + thrower(x); }));
    attach(source.TakeWhile([&](int x) { return thrower(x) > 0; }));
    attach(source.Do([&](int x) { thrower(x); }));
    attach(source.SelectMany([&](int x) { return Return(thrower(x)); }));
    attach(source.First([&](int x) { return thrower(x) > 1; }));
    // The 1 passes the user functions, the 2 makes them throw, and the 3 shows that the failed
    // streams take nothing more.
    for (int v : {1, 2, 3}) {
        source.OnNext(v);
    }
    for (auto& rec : recorders) {
        EXPECT_EQ(rec.errors, 1);
        EXPECT_EQ(rec.ErrorText(), "user");
        EXPECT_EQ(rec.afterEnd, 0);
        // Only the 1 can have arrived before the failure, and First does not pass even that, since
        // 1 > 1 is false.
        EXPECT_LE(rec.values.size(), 1u);
    }
    EXPECT_FALSE(source.HasObservers());
}

TEST(RxOperators, Factories) {
    auto ret = Record(Return(std::string("a")));
    EXPECT_EQ(ret.values, std::vector<std::string>{"a"});
    EXPECT_EQ(ret.completions, 1);
    auto empty = Record(Empty<int>());
    EXPECT_TRUE(empty.values.empty());
    EXPECT_EQ(empty.completions, 1);
    auto never = Record(Never<int>());
    EXPECT_FALSE(never.Ended());
    auto thrown = Record(Throw<int>(TestError("t")));
    EXPECT_EQ(thrown.ErrorText(), "t");
    // A default Observable acts like Never here: subscribing works, but no end comes.
    auto defaulted = Record(Observable<int>());
    EXPECT_FALSE(defaulted.Ended());

    int factoryCalls = 0;
    // The factory runs once for each subscription, so the same deferred source gives 1 the first
    // time and 2 the second.
    auto deferred = Defer([&] { return Return(++factoryCalls); });
    EXPECT_EQ(Record(deferred).values, Ints{1});
    EXPECT_EQ(Record(deferred).values, Ints{2});
    // The body only throws, so the return type has to be spelled out for Defer to know which
    // stream it makes.
    auto failingFactory = Defer([]() -> Ops::ReturnObservable<int> { throw TestError("factory"); });
    EXPECT_EQ(Record(failingFactory).ErrorText(), "factory");
}

TEST(RxOperators, CreateIgnoresCallsAfterTheEndAndDisposesItsResource) {
    int disposed = 0;
    std::optional<Observer<int>> kept;
    auto source = Create<int>([&](Observer<int> observer) {
        // Copied out so that the test can call the observer after the source function has
        // returned.
        kept.emplace(observer);
        observer.OnNext(1);
        observer.OnCompleted();
        observer.OnNext(2);
        observer.OnError(MakeError());
        return Disposable::Create([&] { ++disposed; });
    });
    auto rec = Record(source);
    EXPECT_EQ(rec.values, Ints{1});
    EXPECT_EQ(rec.completions, 1);
    EXPECT_EQ(rec.errors, 0);
    EXPECT_EQ(disposed, 1); // added after the end: disposed at once
    kept->OnNext(3);
    EXPECT_EQ(rec.values, Ints{1});

    // A kept observer stops delivering once the subscription is disposed.
    auto live = Create<int>([&](Observer<int> observer) { kept.emplace(observer); });
    Recorder<int> later;
    auto subscription = later.Attach(live);
    kept->OnNext(1);
    subscription.Dispose();
    kept->OnNext(2);
    kept->OnCompleted();
    EXPECT_EQ(later.values, Ints{1});
    EXPECT_FALSE(later.Ended());

    // An exception thrown while subscribing arrives as the error of the stream instead of leaving
    // Attach.
    auto throwing = Create<int>([](Observer<int>) -> Disposable { throw TestError("subscribe"); });
    EXPECT_EQ(Record(throwing).ErrorText(), "subscribe");
}

TEST(RxOperators, ConcatAndStartWith) {
    auto both = Record(Range(1, 2).Concat(Range(10, 2)).Concat(Return(99)));
    EXPECT_EQ(both.values, (Ints{1, 2, 10, 11, 99}));
    EXPECT_EQ(both.completions, 1);
    // Concat moves on only after a completion, so an error in the first source ends the stream and
    // the 1 is not delivered.
    auto failedFirst = Record(Throw<int>(MakeError()).Concat(Return(1)));
    EXPECT_TRUE(failedFirst.values.empty());
    EXPECT_EQ(failedFirst.errors, 1);

    // Disposing while the second source runs leaves it; the first one already left.
    Subject<int> a, b;
    Recorder<int> rec;
    auto subscription = rec.Attach(a.Concat(b));
    a.OnNext(1);
    b.OnNext(-1); // not subscribed yet
    a.OnCompleted();
    EXPECT_TRUE(b.HasObservers());
    b.OnNext(2);
    subscription.Dispose();
    b.OnNext(3);
    EXPECT_EQ(rec.values, (Ints{1, 2}));
    EXPECT_FALSE(b.HasObservers());

    auto started = Record(Empty<int>().StartWith(1, 2, 3));
    EXPECT_EQ(started.values, (Ints{1, 2, 3}));
    // Take counts the element put in front as well, so only the 0 is taken from the range.
    EXPECT_EQ(Record(Range(0, 10).StartWith(-1).Take(2)).values, (Ints{-1, 0}));
}

TEST(RxOperators, RepeatLoopsWithoutRecursion) {
    EXPECT_EQ(Record(Range(1, 2).Repeat(3)).values, (Ints{1, 2, 1, 2, 1, 2}));
    // Zero rounds give an empty stream, although the source has a value.
    EXPECT_EQ(Record(Return(1).Repeat(0)).values, Ints{});
    // A million synchronous rounds would overflow the stack if each resubscribed recursively.
    auto forever = Record(Return(1).Repeat().Take(1000000));
    EXPECT_EQ(forever.values.size(), 1000000u);
    EXPECT_EQ(forever.completions, 1);
    // A new round follows a completion only. The error in the first round ends the stream, so the
    // 1 appears once even though Repeat has no limit.
    auto failed = Record(Return(1).Concat(Throw<int>(MakeError())).Repeat());
    EXPECT_EQ(failed.values, Ints{1});
    EXPECT_EQ(failed.errors, 1);

    // Asynchronous rounds: each completion resubscribes the subject.
    Subject<int> source;
    Recorder<int> rec;
    auto subscription = rec.Attach(source.Take(1).Repeat(3));
    // The three rounds take one element each, and the 4 comes after the last round has ended.
    for (int v : {1, 2, 3, 4}) {
        source.OnNext(v);
    }
    EXPECT_EQ(rec.values, (Ints{1, 2, 3}));
    EXPECT_EQ(rec.completions, 1);
    EXPECT_FALSE(source.HasObservers());
}

TEST(RxOperators, CatchSwitchesToTheFallback) {
    auto any = Record(
        Range(1, 2).Concat(Throw<int>(MakeError())).Catch([](std::exception_ptr) { return Range(7, 2); }));
    EXPECT_EQ(any.values, (Ints{1, 2, 7, 8}));
    EXPECT_EQ(any.completions, 1);

    // Typed handler: only its own exception type.
    auto typed = Record(Throw<int>(TestError("mine")).Catch([](const TestError& e) {
        // Turns the message "mine" into its length, 4, which shows that the handler received the
        // exception itself.
        return Return(static_cast<int>(std::string(e.what()).size()));
    }));
    EXPECT_EQ(typed.values, Ints{4});
    // A std::logic_error is not a TestError, so the handler is skipped and the error passes on
    // unchanged.
    auto other =
        Record(Throw<int>(std::logic_error("other")).Catch([](const TestError&) { return Return(1); }));
    EXPECT_EQ(other.ErrorText(), "other");
    // An exception thrown by the handler replaces the error it was given.
    auto failingHandler = Record(Throw<int>(MakeError()).Catch([](std::exception_ptr) -> Observable<int> {
        throw TestError("handler");
    }));
    EXPECT_EQ(failingHandler.ErrorText(), "handler");

    // Disposal reaches the fallback, and the failed source was left.
    Subject<int> source, fallback;
    Recorder<int> rec;
    auto subscription = rec.Attach(source.Catch([&](std::exception_ptr) { return fallback; }));
    source.OnError(MakeError());
    EXPECT_TRUE(fallback.HasObservers());
    fallback.OnNext(5);
    subscription.Dispose();
    fallback.OnNext(6);
    EXPECT_EQ(rec.values, Ints{5});
    EXPECT_FALSE(fallback.HasObservers());
}

TEST(RxOperators, ZipPairsInOrderAndCompletes) {
    Subject<int> a;
    Subject<std::string> b;
    Recorder<std::tuple<int, std::string>> rec;
    rec.Attach(a.Zip(b));
    // Elements wait in order for a partner: 1 and 2 queue up, "x" pairs with 1 and "y" with 2. By
    // then a has completed with nothing left in its queue, so the zip ends there and "z" is not
    // used.
    a.OnNext(1);
    a.OnNext(2);
    b.OnNext("x");
    a.OnCompleted(); // 2 still waits for a partner
    EXPECT_EQ(rec.completions, 0);
    b.OnNext("y");
    EXPECT_EQ(rec.completions, 1);
    b.OnNext("z");
    ASSERT_EQ(rec.values.size(), 2u);
    EXPECT_EQ(rec.values[1], std::make_tuple(2, std::string("y")));
    EXPECT_EQ(rec.afterEnd, 0);
    EXPECT_FALSE(b.HasObservers());

    auto failed = Record(Range(0, 3).Zip(Throw<int>(MakeError()), [](int x, int y) { return x + y; }));
    EXPECT_EQ(failed.errors, 1);
    auto shorter = Record(Range(0, 3).Zip(Range(10, 2), [](int x, int y) { return x + y; }));
    // The sums are 0 + 10 and 1 + 11. The 2 finds no partner, because the shorter side has already
    // ended.
    EXPECT_EQ(shorter.values, (Ints{10, 12}));
    EXPECT_EQ(shorter.completions, 1);

    // A side that ended with a value still queued no longer feeds the zip.
    Subject<int> left, right;
    Recorder<int> ended;
    ended.Attach(left.TakeWhile([](int x) { return x < 8; }).Zip(right, [](int x, int y) { return x + y; }));
    // The 1 is queued, the 9 ends TakeWhile and the 2 is no longer taken. The first 0 from the
    // right pairs with the queued 1 and ends the zip, so the second 0 adds nothing.
    for (int v : {1, 9, 2}) {
        left.OnNext(v);
    }
    EXPECT_FALSE(left.HasObservers());
    right.OnNext(0);
    right.OnNext(0);
    EXPECT_EQ(ended.values, Ints{1});
    EXPECT_EQ(ended.completions, 1);
    EXPECT_EQ(ended.afterEnd, 0);
}

TEST(RxOperators, SelectManyMergesAndWaitsForInnerStreams) {
    Subject<int> outer;
    std::vector<Subject<int>> inners(2);
    Recorder<int> rec;
    auto subscription =
        rec.Attach(outer.SelectMany([&](int i) { return inners[static_cast<std::size_t>(i)]; }));
    // The element chooses the inner subject, so both inner streams run side by side. Their
    // elements arrive in the order they are pushed, which puts 10 before 0.
    outer.OnNext(0);
    outer.OnNext(1);
    inners[1].OnNext(10);
    inners[0].OnNext(0);
    // The end of the outer stream is not enough: completion comes only when the last open inner
    // stream, here inners[1], has completed too.
    outer.OnCompleted();
    inners[0].OnCompleted();
    EXPECT_EQ(rec.completions, 0);
    inners[1].OnNext(11);
    inners[1].OnCompleted();
    EXPECT_EQ(rec.values, (Ints{10, 0, 11}));
    EXPECT_EQ(rec.completions, 1);

    // An inner error ends everything and leaves every source.
    Subject<int> outer2, inner2;
    Recorder<int> failed;
    failed.Attach(outer2.SelectMany([&](int) { return inner2; }));
    outer2.OnNext(0);
    inner2.OnError(MakeError());
    EXPECT_EQ(failed.errors, 1);
    EXPECT_FALSE(outer2.HasObservers());
    EXPECT_FALSE(inner2.HasObservers());

    // Disposal leaves the outer and the inner sources.
    Subject<int> outer3, inner3;
    Recorder<int> disposed;
    auto sub3 = disposed.Attach(outer3.SelectMany([&](int) { return inner3; }));
    outer3.OnNext(0);
    sub3.Dispose();
    inner3.OnNext(1);
    EXPECT_FALSE(outer3.HasObservers());
    EXPECT_FALSE(inner3.HasObservers());
    EXPECT_TRUE(disposed.values.empty());

    // The second function combines an outer element with each of its inner ones: 1 with 0 gives
    // 10, and 2 with 0 and 1 gives 20 and 21.
    auto withResult = Record(
        Range(1, 2).SelectMany([](int x) { return Range(0, x); }, [](int x, int y) { return x * 10 + y; }));
    EXPECT_EQ(withResult.values, (Ints{10, 20, 21}));

    // A source that ended early is left at once: its later elements and error do not arrive
    // while an inner stream still runs.
    Subject<int> outer4, inner4;
    Recorder<int> early;
    early.Attach(outer4.TakeWhile([](int x) { return x < 8; }).SelectMany([&](int) { return inner4; }));
    // The 1 opens the inner stream and the 9 ends the outer side. If the 2 still got through, it
    // would subscribe to inner4 again and the 5 below would be recorded twice.
    for (int v : {1, 9, 2}) {
        outer4.OnNext(v);
    }
    EXPECT_FALSE(outer4.HasObservers());
    outer4.OnError(MakeError("late"));
    inner4.OnNext(5);
    inner4.OnCompleted();
    EXPECT_EQ(early.values, Ints{5});
    EXPECT_EQ(early.completions, 1);
    EXPECT_EQ(early.errors, 0);
}

TEST(RxOperators, DoSeesEveryEventBeforeTheObserver) {
    std::vector<std::string> log;
    auto chain =
        Range(1, 2)
            .Do([&](int x) { log.push_back("do " + std::to_string(x)); },
                [&](std::exception_ptr) { log.push_back("do error"); }, [&] { log.push_back("do done"); })
            .DoOnCompleted([&] { log.push_back("second done"); });
    chain.Subscribe([&](int x) { log.push_back("got " + std::to_string(x)); },
                    [&] { log.push_back("done"); });
    // An element passes through the whole chain before the next one is produced, so "got 1" stands
    // before "do 2". The completion visits the stages in the order they were added and reaches the
    // observer last.
    EXPECT_EQ(log,
              (std::vector<std::string>{"do 1", "got 1", "do 2", "got 2", "do done", "second done", "done"}));
    int errors = 0;
    // The recorder is dropped; it is there to handle the error, so that the count from DoOnError
    // is all that is left to check.
    Record(Throw<int>(MakeError()).DoOnError([&](std::exception_ptr) { ++errors; }));
    EXPECT_EQ(errors, 1);
}

TEST(RxOperators, ErasedStagesBehaveLikeTypedOnes) {
    Observable<int> source = Range(1, 10);
    Observable<int> doubled = source.Select([](int x) { return x * 2; });
    Observable<int> filtered = doubled.Where([](int x) { return x % 3 == 0; });
    Observable<int> summed = filtered.Scan([](int a, int x) { return a + x; });
    // Doubling gives 2 to 20, of which 6, 12 and 18 can be divided by 3. The running sums are 6,
    // 18 and 36, and Take(2) keeps the first two.
    auto rec = Record(summed.Take(2));
    EXPECT_EQ(rec.values, (Ints{6, 18}));
    EXPECT_EQ(rec.completions, 1);
}

TEST(RxSubscribe, WithoutErrorHandlerTheErrorIsRethrown) {
    // An error that nobody handles is thrown out of Subscribe instead of being lost. Passing a
    // handler, even an empty one, prevents that.
    EXPECT_THROW(Throw<int>(TestError("sync")).Subscribe([](int) {}), TestError);
    EXPECT_THROW(Throw<int>(TestError("sync")).Subscribe(), TestError);
    EXPECT_NO_THROW(Throw<int>(TestError("sync")).Subscribe([](int) {}, [](std::exception_ptr) {}));

    // Through a subject: every subscriber still gets the error, then it is rethrown to the publisher.
    Subject<int> subject;
    int handled = 0;
    // This subscriber has no error handler and comes first, so the rethrow has to wait until the
    // second one has been told.
    subject.Subscribe([](int) {});
    subject.Subscribe([](int) {}, [&](std::exception_ptr) { ++handled; });
    EXPECT_THROW(subject.OnError(MakeError()), TestError);
    EXPECT_EQ(handled, 1);

    // Completion-only overload and nullary onNext for signals.
    int done = 0, signals = 0;
    // A Unit element carries no data, so the callback for it may take no argument.
    Return(Unit{}).Subscribe([&] { ++signals; }, [&] { ++done; });
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(done, 1);
}

TEST(RxSubscribe, FeedsAnotherObserver) {
    Subject<int> target;
    Recorder<int> rec;
    rec.Attach(target);
    // The subject itself is the observer here and passes on the completion as well as the values.
    Range(1, 3).Subscribe(target);
    EXPECT_EQ(rec.values, (Ints{1, 2, 3}));
    EXPECT_EQ(rec.completions, 1);
}
