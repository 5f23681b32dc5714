/*
 * Runs two disposer types through one set of typed tests, then checks where they differ. Both walk
 * their entries in insertion order, empty the list after a full walk, keep it when an entry throws
 * and refuse additions during the walk. They part over a missing entry: one accepts it and skips
 * it later, the other throws at Add. Order is checked through the names in Recorder, repetition
 * through the counter in CountingDisposable.
 */
#include "reactive/Disposer.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Platform::Rx::Disposable;
using FrameworkDisposer = Tavrin::Base::Framework::Shared::Infrastructure::Disposer;
using UtilityDisposer = Tavrin::Base::Utils::RxUtils::Disposer;

// Records each Dispose() call by name; can be told to throw.
struct Recorder {
    std::vector<std::string> log;
    // The action keeps a pointer to this recorder, so the recorder has to outlive the disposables
    // it makes.
    Disposable Make(std::string name, bool throws = false) {
        return Disposable::Create([this, name, throws] {
            log.push_back(name);
            if (throws) {
                throw std::runtime_error("dispose failed: " + name);
            }
        });
    }
};

// Counts every call (Disposable::Create runs its action only once).
class CountingDisposable final : public Platform::Rx::IDisposable {
public:
    void Dispose() override { ++count; }
    int count = 0;
};

template <class D>
class BothDisposers : public ::testing::Test {};
using DisposerTypes = ::testing::Types<FrameworkDisposer, UtilityDisposer>;
// Each TYPED_TEST below is built once per listed type, with TypeParam standing for the disposer
// under test.
TYPED_TEST_SUITE(BothDisposers, DisposerTypes);

TYPED_TEST(BothDisposers, DisposesInInsertionOrderThenIsEmptyAndReusable) {
    Recorder r;
    TypeParam disposer;
    disposer.Add(r.Make("a"));
    disposer.Add(r.Make("b"));
    disposer.Add(r.Make("c"));
    disposer.Dispose();
    EXPECT_EQ(r.log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(disposer.Count(), 0u);

    disposer.Dispose(); // empty: nothing happens
    EXPECT_EQ(r.log.size(), 3u);

    disposer.Add(r.Make("d"));
    disposer.Dispose();
    EXPECT_EQ(r.log, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TYPED_TEST(BothDisposers, SameEntryTwiceIsDisposedTwice) {
    auto target = std::make_shared<CountingDisposable>();
    TypeParam disposer;
    // Two handles share one target. A count of 2 shows that the list does not drop duplicates.
    disposer.Add(Disposable(target));
    disposer.Add(Disposable(target));
    disposer.Dispose();
    EXPECT_EQ(target->count, 2);
}

TYPED_TEST(BothDisposers, ThrowingEntryStopsTheWalkAndKeepsTheList) {
    Recorder r;
    TypeParam disposer;
    auto second = std::make_shared<CountingDisposable>();
    auto counted = std::make_shared<CountingDisposable>();
    disposer.Add(Disposable(counted));
    disposer.Add(Disposable::Create([&r] {
        r.log.push_back("thrower");
        throw std::runtime_error("boom");
    }));
    disposer.Add(Disposable(second));
    // The walk disposes counted, stops at the thrower and never reaches second. The list is
    // emptied only after a full walk, so the count is still 3.
    EXPECT_THROW(disposer.Dispose(), std::runtime_error);
    EXPECT_EQ(counted->count, 1);
    EXPECT_EQ(second->count, 0);
    EXPECT_EQ(disposer.Count(), 3u);

    // Again from the first entry; the throwing one has run its action already and stays quiet.
    disposer.Dispose();
    EXPECT_EQ(counted->count, 2);
    EXPECT_EQ(second->count, 1);
    EXPECT_EQ(disposer.Count(), 0u);
}

TYPED_TEST(BothDisposers, AddingWhileDisposingIsRefused) {
    TypeParam disposer;
    bool refused = false;
    disposer.Add(Disposable::Create([&] {
        // The refusal is caught inside the entry, since an exception leaving it would stop the
        // walk and keep the list.
        try {
            disposer.Add(Disposable::Create([] {}));
        } catch (const std::logic_error&) {
            refused = true;
        }
    }));
    disposer.Dispose();
    EXPECT_TRUE(refused);
    EXPECT_EQ(disposer.Count(), 0u);
}

TEST(UtilityDisposer, ChainsAndSkipsMissingEntries) {
    Recorder r;
    auto disposer = UtilityDisposer::Create();
    // Add returns the disposer, which allows the chain. The empty entry counts towards the 3 but
    // leaves no trace in the log.
    disposer->Add(r.Make("x")).Add(Disposable{}).Add(r.Make("y"));
    EXPECT_EQ(disposer->Count(), 3u);
    disposer->Dispose();
    EXPECT_EQ(r.log, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(disposer->Count(), 0u);
}

TEST(FrameworkDisposer, RefusesAMissingEntryAtAdd) {
    FrameworkDisposer disposer;
    // Refused before the list is changed, as the count of 0 below shows.
    EXPECT_THROW(disposer.Add(Disposable{}), std::invalid_argument);
    EXPECT_EQ(disposer.Count(), 0u);
}

TEST(UtilityDisposer, IsItselfADisposable) {
    Recorder r;
    auto disposer = UtilityDisposer::Create();
    disposer->Add(r.Make("inner"));
    // Wrapping works because the disposer is itself disposable, so one group can be an entry of
    // another.
    Disposable handle(disposer);
    handle.Dispose();
    EXPECT_EQ(r.log, (std::vector<std::string>{"inner"}));
}

} // namespace
