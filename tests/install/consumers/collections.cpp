// Zimble::collections / zimble-collections (header-only): look-ups that give a fallback.
#include "collections/Map.h"

#include <string>

int main() {
    using namespace Tavrin::Base::Utils::collections;
    auto map = Map<>::Of({Entry::Create(std::string("a"), 1)});
    map->Put("b", 2);
    return map->Get("b").OrElse(0) == 2 && map->Get("c").OrElse(-1) == -1 ? 0 : 1;
}
