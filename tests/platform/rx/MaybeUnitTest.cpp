/*
 * Checks an optional type that treats null pointers as absent, and the one-value Unit type. What
 * counts as Nothing is the main rule: a default Maybe, the Nothing constant and a null raw or
 * shared pointer do, a zero number does not.
 */
#include "platform/rx/Maybe.h"
#include "platform/rx/Unit.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Platform::Rx;

TEST(RxMaybe, ValueAndNothing) {
    Maybe<std::string> some = std::string("x");
    Maybe<std::string> none = Nothing;
    Maybe<std::string> defaulted;
    EXPECT_TRUE(some.HasValue());
    EXPECT_EQ(some.Value(), "x");
    EXPECT_FALSE(none.HasValue());
    EXPECT_FALSE(defaulted.HasValue());
    // Empty Maybes compare equal whichever way they became empty.
    EXPECT_EQ(none, defaulted);
    EXPECT_EQ(none, Nothing);
    EXPECT_EQ(some.OrElse("y"), "x");
    EXPECT_EQ(none.OrElse("y"), "y");
    // Reading an absent value throws, so code that cannot be sure asks HasValue first or uses
    // OrElse.
    EXPECT_THROW((void)none.Value(), std::logic_error);
}

TEST(RxMaybe, NullHandlesConvertToNothing) {
    std::shared_ptr<int> empty;
    Maybe<std::shared_ptr<int>> fromEmpty = empty;
    Maybe<std::shared_ptr<int>> fromNull = nullptr;
    Maybe<std::shared_ptr<int>> fromValue = std::make_shared<int>(4);
    EXPECT_FALSE(fromEmpty.HasValue());
    EXPECT_FALSE(fromNull.HasValue());
    ASSERT_TRUE(fromValue.HasValue());
    EXPECT_EQ(*fromValue.Value(), 4);

    int local = 1;
    Maybe<int*> nullPointer = static_cast<int*>(nullptr);
    Maybe<int*> pointer = &local;
    EXPECT_FALSE(nullPointer.HasValue());
    EXPECT_EQ(pointer.Value(), &local);

    // A derived handle converts, and an empty one still gives Nothing.
    struct Base {
        virtual ~Base() = default;
    };
    struct Derived : Base {};
    // The null test has to survive the conversion to the base type, or a wrapped null handle would
    // count as a value.
    Maybe<std::shared_ptr<Base>> base = std::shared_ptr<Derived>();
    EXPECT_FALSE(base.HasValue());
}

TEST(RxMaybe, ZeroIsAValueNotNothing) {
    Maybe<int> zero = 0;
    EXPECT_TRUE(zero.HasValue());
    // The stored 0 is returned, not the fallback 5.
    EXPECT_EQ(zero.OrElse(5), 0);
}

TEST(RxUnit, OneValue) {
    EXPECT_EQ(Unit{}, Unit::Default());
    // Hashed containers rely on equal values having equal hashes.
    EXPECT_EQ(std::hash<Unit>{}(Unit{}), std::hash<Unit>{}(Unit{}));
}
