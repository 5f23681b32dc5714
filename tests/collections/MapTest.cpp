/*
 * Tests the insertion-ordered map, the dictionary beneath it and the extensions that group ranges,
 * list values and walk entries. Maps are built by the factory functions of Map<> and held by
 * shared_ptr. A missing key gives Nothing through Get and an exception through At. GroupBy feeds
 * either ToMap, which keeps the first element of a group, or ToMultiMap, which keeps them all. The
 * walking tests fix the rule that a map must not change while ForEach runs over it.
 */
#include "collections/Map.h"

#include "collections/ForEachExtension.h"
#include "collections/GroupByExtension.h"
#include "collections/ValuesExtension.h"

#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Tavrin::Base::Utils::collections;
using Platform::Rx::Maybe;
using Platform::Rx::Nothing;

struct Widget {
    std::string Name;
};
using WidgetRef = std::shared_ptr<Widget>;

TEST(Map, EmptyMapHoldsNothing) {
    auto map = Map<>::Empty<std::string, int>();
    EXPECT_TRUE(map->IsEmpty());
    EXPECT_EQ(map->Size(), 0);
    EXPECT_EQ(map->Get("any"), Nothing);
    EXPECT_FALSE(map->ContainsKey("any"));
    EXPECT_TRUE(map->Keys().empty());
    EXPECT_THROW((void)map->At("any"), KeyNotFoundException);
    // The const reference selects the read-only index operator, which throws for a missing key
    // because it has no way to add one.
    const auto& constMap = *map;
    EXPECT_THROW((void)constMap["any"], KeyNotFoundException);
}

TEST(Map, OfPutsInOrderAndLaterValuesWin) {
    auto map = Map<>::Of({Entry::Create("a", 1), Entry::Create("b", 2), Entry::Create("a", 3)});
    // The literals must give std::string keys; a map keyed by const char* would compare addresses.
    static_assert(std::is_same_v<decltype(map), std::shared_ptr<Map<std::string, int>>>);
    // Three entries but two keys: the second "a" replaces the value 1 with 3 and keeps its first
    // position, so the order stays a, b.
    EXPECT_EQ(map->Size(), 2);
    EXPECT_EQ(map->Get("a"), Maybe<int>(3));
    EXPECT_EQ(std::vector<std::string>(map->Keys().begin(), map->Keys().end()),
              (std::vector<std::string>{"a", "b"}));

    std::vector<Map<>::Entry<int, char>> entries{{1, 'x'}, {2, 'y'}};
    EXPECT_EQ(Map<>::Of(entries)->At(2), 'y');
}

TEST(Map, PutIndexAndRemove) {
    auto map = Map<>::Empty<std::string, int>();
    map->Put("x", 1);
    (*map)["y"] = 2;
    (*map)["x"] = 10; // replaces
    const int y = (*map)["y"];
    EXPECT_EQ(y, 2);
    EXPECT_EQ(map->At("x"), 10);
    EXPECT_EQ(map->Size(), 2);

    // Remove hands back the value it took out, so a second call for the same key has Nothing to
    // return.
    EXPECT_EQ(map->Remove("x"), Maybe<int>(10));
    EXPECT_FALSE(map->ContainsKey("x"));
    EXPECT_EQ(map->Remove("x"), Nothing);
    EXPECT_EQ(map->Size(), 1);
}

TEST(Map, ReferenceValuesAndKeys) {
    auto first = std::make_shared<Widget>(Widget{"first"});
    // Same contents as first but another object, which is what makes it a different key.
    auto twin = std::make_shared<Widget>(Widget{"first"});
    auto map = Map<>::Empty<WidgetRef, WidgetRef>();
    map->Put(first, first);
    map->Put(twin, nullptr);
    // Keys are handles: equal contents are still two keys.
    EXPECT_EQ(map->Size(), 2);
    EXPECT_EQ(map->Get(first).Value(), first); // the same object, not a copy
    EXPECT_EQ(map->Get(twin), Nothing);        // a stored null reads as nothing
    // ContainsKey is the way to tell a stored null from a missing key, since Get gives Nothing for
    // both.
    EXPECT_TRUE(map->ContainsKey(twin));
    EXPECT_EQ(map->Remove(twin), Nothing); // ...and removes as nothing
    EXPECT_FALSE(map->ContainsKey(twin));
    EXPECT_EQ(map->Remove(first).Value()->Name, "first");
}

TEST(Map, ToMapWrapsTheDictionaryItself) {
    // Map and dictionary share one store, so writes show in both directions: "late" goes in
    // through the dictionary and "back" through the map.
    auto dictionary = std::make_shared<Dictionary<std::string, int>>();
    auto map = Map<>::ToMap(dictionary);
    auto keys = map->Keys();
    dictionary->Set("late", 7);
    EXPECT_EQ(map->Get("late"), Maybe<int>(7));
    EXPECT_EQ(keys.size(), 1u); // the key collection is live
    map->Put("back", 1);
    EXPECT_TRUE(dictionary->ContainsKey("back"));
}

TEST(Map, KeyCollectionOutlivesItsMap) {
    // The lambda's map handle is gone once it returns. The key collection has to keep the storage
    // alive by itself, or reading it below would touch freed memory.
    Map<std::string, int>::KeyCollection keys = [] {
        auto map = Map<>::Of({Entry::Create("kept", 1)});
        return map->Keys();
    }();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(*keys.begin(), "kept");
}

TEST(GroupByExtension, GroupsAnyRangeInFirstAppearanceOrder) {
    const std::list<int> numbers{1, 2, 3, 4};
    const auto parity = [](int n) { return n % 2; };
    const auto groupings = GroupByExtension::GroupBy(numbers, parity);
    ASSERT_EQ(groupings.size(), 2u);
    // The first number, 1, is odd, so key 1 leads even though 0 is the smaller key.
    EXPECT_EQ(groupings[0].Key, 1);
    EXPECT_EQ(groupings[0].Elements, (std::vector<int>{1, 3}));

    // ToMap keeps the first element of each group: 1 from {1, 3} and 2 from {2, 4}.
    const auto first = GroupByExtension::ToMap(groupings);
    EXPECT_EQ(first->At(1), 1);
    EXPECT_EQ(first->At(0), 2);
    const auto all = GroupByExtension::ToMultiMap(groupings);
    EXPECT_EQ(all->At(1), (std::vector<int>{1, 3}));
    EXPECT_EQ(all->At(0), (std::vector<int>{2, 4}));

    // A plain array and reference elements work the same way.
    auto widgets =
        std::vector<WidgetRef>{std::make_shared<Widget>(Widget{"ab"}), std::make_shared<Widget>(Widget{"ac"}),
                               std::make_shared<Widget>(Widget{"b"})};
    // The array runs b, ac, ab, so the group for 'a' must hold ac before ab. Group contents follow
    // the range that was walked, not the original vector.
    const WidgetRef reversed[] = {widgets[2], widgets[1], widgets[0]};
    const auto byInitial = GroupByExtension::ToMultiMap(
        GroupByExtension::GroupBy(reversed, [](const WidgetRef& w) { return w->Name[0]; }));
    EXPECT_EQ(byInitial->At('a'), (std::vector<WidgetRef>{widgets[1], widgets[0]}));
    // Grouped by length, ab and ac share key 2 and b has key 1. The first of each group is left:
    // widgets 0 and 2.
    EXPECT_EQ(ValuesExtension::Values(*GroupByExtension::ToMap(
                  GroupByExtension::GroupBy(widgets, [](const WidgetRef& w) { return w->Name.size(); }))),
              (std::vector<WidgetRef>{widgets[0], widgets[2]}));
}

TEST(GroupByExtension, EqualKeysInTwoGroupingsFail) {
    // Built by hand, because GroupBy puts equal keys into one grouping and could not produce this
    // input.
    const std::vector<Grouping<std::string, int>> twice{{"k", {1}}, {"k", {2}}};
    EXPECT_THROW((void)GroupByExtension::ToMap(twice), DuplicateKeyException);
    EXPECT_THROW((void)GroupByExtension::ToMultiMap(twice), DuplicateKeyException);
    // A grouping without elements has no first one for ToMap to keep, so that throws, while
    // ToMultiMap can store an empty vector.
    const std::vector<Grouping<std::string, int>> hollow{{"k", {}}};
    EXPECT_THROW((void)GroupByExtension::ToMap(hollow), std::invalid_argument);
    EXPECT_EQ(GroupByExtension::ToMultiMap(hollow)->At("k"), std::vector<int>{});
}

TEST(ValuesAndForEach, WalkInInsertionOrder) {
    auto map = Map<>::Empty<std::string, std::string>();
    map->Put("x", "1");
    map->Put("y", "2");
    map->Put("z", "3");
    EXPECT_EQ(ValuesExtension::Values(*map), (std::vector<std::string>{"1", "2", "3"}));
    std::vector<std::pair<std::string, std::string>> seen;
    ForEachExtension::ForEach(
        *map, [&](const std::string& key, const std::string& value) { seen.emplace_back(key, value); });
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"x", "1"}, {"y", "2"}, {"z", "3"}}));
}

TEST(ValuesAndForEach, ChangingTheMapDuringTheWalkFails) {
    using Change = void (*)(Map<std::string, int>&, const std::string&);
    // Replacing a value counts as a change too, although the keys and the size stay the same.
    const std::pair<const char*, Change> changes[] = {
        {"add", [](Map<std::string, int>& map, const std::string&) { map.Put("new", 0); }},
        {"remove current", [](Map<std::string, int>& map, const std::string& key) { map.Remove(key); }},
        {"replace", [](Map<std::string, int>& map, const std::string& key) { map[key] = 42; }},
    };
    for (const auto& [name, changeOf] : changes) {
        const Change change = changeOf; // lambdas cannot capture a structured binding everywhere yet
        auto map = Map<>::Of({Entry::Create("a", 1), Entry::Create("b", 2)});
        int calls = 0;
        EXPECT_THROW(ForEachExtension::ForEach(*map,
                                               [&](const std::string& key, int) {
                                                   ++calls;
                                                   change(*map, key);
                                               }),
                     CollectionModifiedException)
            << name;
        // One call shows that the walk stopped right after the change and never handed out the
        // second entry.
        EXPECT_EQ(calls, 1) << name;
    }
    // Even a change in the last step is caught.
    auto single = Map<>::Of({Entry::Create("only", 1)});
    // With a single entry there is no next step to notice the removal, so the check also has to
    // run after the last callback.
    EXPECT_THROW(
        ForEachExtension::ForEach(*single, [&](const std::string& key, int) { single->Remove(key); }),
        CollectionModifiedException);
    // Removing a key that is absent changes nothing.
    auto stable = Map<>::Of({Entry::Create("a", 1)});
    EXPECT_NO_THROW(
        ForEachExtension::ForEach(*stable, [&](const std::string&, int) { stable->Remove("zzz"); }));
}

TEST(Dictionary, RemovalKeepsTheOrderOfTheRest) {
    Dictionary<int, int> dictionary{{3, 30}, {1, 10}, {2, 20}};
    // Taking 1 out of 3, 1, 2 leaves 3, 2. Setting it again appends it, giving 3, 2, 1, so a
    // removed key does not get its old place back.
    dictionary.Take(1);
    dictionary.Set(1, 11);
    std::vector<int> keys(dictionary.Keys().begin(), dictionary.Keys().end());
    EXPECT_EQ(keys, (std::vector<int>{3, 2, 1}));
    dictionary.GetOrAdd(2) += 1; // in place: keeps its position
    // A key that is absent is added at the end with a zero value.
    EXPECT_EQ(dictionary.GetOrAdd(4), 0);
    EXPECT_EQ(std::vector<int>(dictionary.Keys().begin(), dictionary.Keys().end()),
              (std::vector<int>{3, 2, 1, 4}));
    EXPECT_EQ(dictionary.At(2), 21);
    // Unlike the shared map handles, copying a dictionary copies its entries, so the write to the
    // copy leaves the 30 in the original.
    Dictionary<int, int> copy = dictionary;
    copy.Set(3, 0);
    EXPECT_EQ(dictionary.At(3), 30);
    EXPECT_EQ(copy.At(3), 0);
}

} // namespace
