// Map collections: a map built from entries, optional-value look-ups (no exception for a missing
// key), and grouping a sequence into a map of first elements and a multi-map of all elements.
#include "collections/ForEachExtension.h"
#include "collections/GroupByExtension.h"
#include "collections/Map.h"

#include <iostream>
#include <string>
#include <vector>

int main() {
    using namespace Tavrin::Base::Utils::collections;

    auto stock = Map<>::Of({Entry::Create(std::string("apples"), 3), Entry::Create(std::string("pears"), 0)});
    stock->Put("plums", 7);
    std::cout << "plums: " << stock->Get("plums").OrElse(-1) << ", figs: " << stock->Get("figs").OrElse(-1)
              << "\n";

    const std::vector<std::string> words{"apple", "avocado", "banana", "blueberry", "cherry"};
    const auto byInitial = GroupByExtension::GroupBy(words, [](const std::string& word) { return word[0]; });
    const auto first = GroupByExtension::ToMap(byInitial);
    const auto all = GroupByExtension::ToMultiMap(byInitial);
    ForEachExtension::ForEach(*all, [&](char initial, const std::vector<std::string>& group) {
        std::cout << initial << ": first " << first->At(initial) << ", " << group.size() << " in all\n";
    });
    return 0;
}
