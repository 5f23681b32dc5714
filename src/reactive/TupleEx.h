#pragma once

#include "platform/rx/Observable.h"
#include "reactive/Tuple.h"

#include <utility>

namespace Tavrin::Base::Utils::RxUtils {

class TupleEx {
public:
    TupleEx() = delete;

    // Maps each tuple of two to four items with selector(item1, item2, ...).
    template <Platform::Rx::AnyObservable S, class F>
    requires IsTuple<Platform::Rx::ValueOf<S>>::value static auto SelectTup(const S& source, F selector) {
        return source.Select([selector = std::move(selector)](const Platform::Rx::ValueOf<S>& tuple) mutable {
            return ApplyTuple(selector, tuple);
        });
    }
};

} // namespace Tavrin::Base::Utils::RxUtils
