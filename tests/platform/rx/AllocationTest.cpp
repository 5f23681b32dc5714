#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"
#include "support/CountingNew.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

// Counts the allocations made by this thread, to prove that elements travel without any. The
// sanitizers bring their own operator new, so under them the counting is left out.
#define ZIMBLE_OWN_ALLOCATOR (!ZIMBLE_SANITIZED)

using namespace Platform::Rx;

namespace {

// Counts only what happens while the body runs, so the body has to finish its work before it
// returns.
template <class F>
long AllocationsOf(F&& body) {
    long before = TestSupport::allocations;
    body();
    return TestSupport::allocations - before;
}

// For Range(0, 10) the inputs 0, 1, 2, 3, 4 double to 0, 2, 4, 6, 8. The 4 leaves remainder 1 and
// is dropped, so the sums are 0, 2, 8, 16. Skip drops the 0, and the differences are 6 and 8, with
// a 1 put in front.
auto TypedChain(const auto& source) {
    return source.Select([](int x) { return x * 2; })
        .Where([](int x) { return x % 3 != 1; })
        .Scan(0L, [](long a, int x) { return a + x; })
        .Skip(1)
        .Pairwise()
        .Select([](const Pair<long>& p) { return p.Current - p.Previous; })
        .Do([](long) {})
        .TakeWhile([](long x) { return x >= 0; })
        .DefaultIfEmpty(0)
        .StartWith(1L);
}

// Each stage is converted to Observable before the next one is built, so the elements cross a
// type-erased boundary after each operator.
Observable<long> ErasedChain(Observable<int> source) {
    Observable<int> doubled = source.Select([](int x) { return x * 2; });
    Observable<int> kept = doubled.Where([](int x) { return x % 3 != 1; });
    Observable<long> summed = kept.Scan(0L, [](long a, int x) { return a + x; });
    return summed;
}

} // namespace

TEST(RxAllocation, ChainsAllocateOnlyWhenSubscribing) {
    if (!ZIMBLE_OWN_ALLOCATOR) {
        GTEST_SKIP() << "the sanitizer's allocator replaces the counting one";
    }
    long sink = 0;
    auto onNext = [&](long v) { sink += v; };
    // Same number of allocations for 10 and for 100000 elements: none per element.
    auto small = AllocationsOf([&] { TypedChain(Range(0, 10)).Subscribe(onNext); });
    auto large = AllocationsOf([&] { TypedChain(Range(0, 100000)).Subscribe(onNext); });
    EXPECT_EQ(small, large);
    auto erasedSmall = AllocationsOf([&] { ErasedChain(Range(0, 10)).Subscribe(onNext); });
    auto erasedLarge = AllocationsOf([&] { ErasedChain(Range(0, 100000)).Subscribe(onNext); });
    EXPECT_EQ(erasedSmall, erasedLarge);
    // Take(15) reaches five elements into the second range, and 150000 ends halfway through its
    // second one, so both runs include the switch between the sources.
    auto concatSmall =
        AllocationsOf([&] { Range(0, 10).Concat(Range(0, 10)).Take(15).Subscribe([](int) {}); });
    auto concatLarge =
        AllocationsOf([&] { Range(0, 100000).Concat(Range(0, 100000)).Take(150000).Subscribe([](int) {}); });
    EXPECT_EQ(concatSmall, concatLarge);
    // Proves that elements did arrive; idle chains would also give equal counts.
    EXPECT_NE(sink, 0);
}

TEST(RxAllocation, SubjectPublicationAllocatesNothing) {
    if (!ZIMBLE_OWN_ALLOCATOR) {
        GTEST_SKIP() << "the sanitizer's allocator replaces the counting one";
    }
    Subject<int> subject;
    long sink = 0;
    std::vector<Disposable> subscriptions;
    // Subscribing and growing the vector may allocate, so both are done before the counted body
    // starts.
    for (int i = 0; i < 10; ++i) {
        subscriptions.push_back(TypedChain(subject).Subscribe([&](long v) { sink += v; }));
        subscriptions.push_back(ErasedChain(subject).Subscribe([&](long v) { sink += v; }));
        subscriptions.push_back(subject.Subscribe([&](int v) { sink += v; }));
    }
    auto published = AllocationsOf([&] {
        for (int i = 0; i < 10000; ++i) {
            subject.OnNext(i);
        }
    });
    EXPECT_EQ(published, 0);
    EXPECT_NE(sink, 0);
}

// A subscription to a subject is one block typed (state, observer chain and the subject's node
// together) and two erased once (the erased observer has its own); the list is not copied.
TEST(RxAllocation, SubscribingToASubjectTakesOneBlockTypedAndTwoErased) {
    if (!ZIMBLE_OWN_ALLOCATOR) {
        GTEST_SKIP() << "the sanitizer's allocator replaces the counting one";
    }
    Subject<int> subject;
    long sink = 0;
    auto typedChain = subject.Select([](int x) { return x * 3; })
                          .Where([](int x) { return x % 2 == 0; })
                          .Scan(0L, [](long a, int x) { return a + x; });
    Observable<long> erasedChain = typedChain;
    auto others = subject.Subscribe([](int) {}); // the list exists and has room
    auto typed = [&] { typedChain.Subscribe([&](long v) { sink += v; }).Dispose(); };
    auto erased = [&] { erasedChain.Subscribe([&](long v) { sink += v; }).Dispose(); };
    EXPECT_EQ(AllocationsOf(typed), 1);
    EXPECT_EQ(AllocationsOf(erased), 2);
    // Leaving and joining reuse the list's places.
    auto more = AllocationsOf([&] {
        for (int i = 0; i < 100; ++i) {
            typed();
        }
    });
    EXPECT_EQ(more, 100);
}
