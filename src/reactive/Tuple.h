/*
 * Provides small value tuples for stream elements, with helpers to detect and unpack them. The
 * general template is only declared, so an item count without a specialisation fails to compile.
 * IsTuple lets other templates accept tuples alone, and ApplyTuple spreads the items over the
 * arguments of a callable.
 */
#pragma once

#include <type_traits>
#include <utility>

namespace Tavrin::Base::Utils::RxUtils {

// Immutable tuples of two to four items: read-only accessors, replaced only as a whole.
template <class... Items>
class Tuple;

template <class A, class B>
class Tuple<A, B> {
public:
    Tuple(A item1In, B item2In) : item1(std::move(item1In)), item2(std::move(item2In)) {}

    // The reference points into this tuple and must not outlive it.
    const A& Item1() const { return item1; }
    const B& Item2() const { return item2; }

    // Compares item by item with each item's own ==, so a tuple holding a NaN is unequal even to
    // itself.
    friend bool operator==(const Tuple&, const Tuple&) = default;

private:
    A item1;
    B item2;
};

template <class A, class B, class C>
class Tuple<A, B, C> {
public:
    Tuple(A item1In, B item2In, C item3In)
        : item1(std::move(item1In)), item2(std::move(item2In)), item3(std::move(item3In)) {}

    const A& Item1() const { return item1; }
    const B& Item2() const { return item2; }
    const C& Item3() const { return item3; }

    friend bool operator==(const Tuple&, const Tuple&) = default;

private:
    A item1;
    B item2;
    C item3;
};

template <class A, class B, class C, class D>
class Tuple<A, B, C, D> {
public:
    Tuple(A item1In, B item2In, C item3In, D item4In)
        : item1(std::move(item1In)), item2(std::move(item2In)), item3(std::move(item3In)),
          item4(std::move(item4In)) {}

    const A& Item1() const { return item1; }
    const B& Item2() const { return item2; }
    const C& Item3() const { return item3; }
    const D& Item4() const { return item4; }

    friend bool operator==(const Tuple&, const Tuple&) = default;

private:
    A item1;
    B item2;
    C item3;
    D item4;
};

// Deduction ignores the constructors of specialisations, so each size needs its own guide:
// Tuple(1, 2.5f) becomes Tuple<int, float>.
template <class A, class B>
Tuple(A, B) -> Tuple<A, B>;
template <class A, class B, class C>
Tuple(A, B, C) -> Tuple<A, B, C>;
template <class A, class B, class C, class D>
Tuple(A, B, C, D) -> Tuple<A, B, C, D>;

} // namespace Tavrin::Base::Utils::RxUtils

namespace Tavrin::Base::Utils::RxUtils {

// Matches the bare type only: a const Tuple or a reference to one yields false.
template <class T>
struct IsTuple : std::false_type {};
template <class... Items>
struct IsTuple<Tuple<Items...>> : std::true_type {};

// Calls f with the tuple's items in order.
template <class F, class A, class B>
decltype(auto) ApplyTuple(F& f, const Tuple<A, B>& t) {
    // f is an lvalue reference, so a stateful callable keeps its changes between calls; its
    // result, even a reference or void, is passed on as it is.
    return f(t.Item1(), t.Item2());
}
template <class F, class A, class B, class C>
decltype(auto) ApplyTuple(F& f, const Tuple<A, B, C>& t) {
    return f(t.Item1(), t.Item2(), t.Item3());
}
template <class F, class A, class B, class C, class D>
decltype(auto) ApplyTuple(F& f, const Tuple<A, B, C, D>& t) {
    return f(t.Item1(), t.Item2(), t.Item3(), t.Item4());
}

} // namespace Tavrin::Base::Utils::RxUtils
