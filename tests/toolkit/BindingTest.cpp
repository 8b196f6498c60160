/*
 * Tests Binding, a getter and setter pair. Field bindings derived from a root read through it, and
 * they write back by rebuilding the whole parent value and calling the root setter. `of` binds a
 * variable, and `constant` holds a value that all copies share. An optional third function lets
 * reads peek at the owner by pointer without copying it.
 */
#include "toolkit/Binding.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessivane::toolkit {
namespace {

struct Inner {
    int a = 0;
    int b = 0;
};
struct Outer {
    Inner inner;
    std::string name;
};

TEST(Binding, FieldWritesTheWholeValueThroughItsParent) {
    Outer owner{{1, 2}, "x"};
    int writes = 0;
    Binding<Outer> root([&] { return owner; },
                        [&](Outer v) {
                            ++writes;
                            owner = v;
                        });
    // Two field steps: reading b gets owner.inner.b, which is 2. Setting it to 7 rebuilds inner
    // with b = 7 and passes the whole Outer to the root setter once, so a and name are kept.
    auto b = root.field(&Outer::inner).field(&Inner::b);
    EXPECT_EQ(b.get(), 2);
    b.set(7);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(owner.inner.a, 1);
    EXPECT_EQ(owner.inner.b, 7);
    EXPECT_EQ(owner.name, "x");
}

TEST(Binding, OfAndConstant) {
    int variable = 3;
    auto b = Binding<int>::of(variable);
    b.update([](int& v) { v += 1; });
    EXPECT_EQ(variable, 4);
    auto c = Binding<int>::constant(5);
    auto copy = c;
    // The set is seen through copy, so copies of a constant share one stored value.
    c.set(6);
    EXPECT_EQ(copy.get(), 6);
}

} // namespace
} // namespace tessivane::toolkit

namespace tessivane::toolkit {
namespace {

TEST(Binding, PeekingOwnersAreReadWithoutCopies) {
    Outer owner{{1, 2}, "x"};
    int copies = 0;
    Binding<Outer> root(
        [&] {
            ++copies;
            return owner;
        },
        [&](Outer v) { owner = v; }, [&] { return static_cast<const Outer*>(&owner); });
    auto b = root.field(&Outer::inner).field(&Inner::a);
    EXPECT_EQ(b.get(), 1);
    EXPECT_EQ(b.peek(), &owner.inner.a);
    EXPECT_EQ(root.read([](const Outer& o) { return o.name; }), "x");
    EXPECT_EQ(copies, 0);
    b.set(5); // a write copies the whole value once, at the top
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(owner.inner.a, 5);

    Binding<Outer> plain([&] { return owner; }, [&](Outer v) { owner = v; });
    EXPECT_EQ(plain.peek(), nullptr);
    EXPECT_EQ(plain.field(&Outer::inner).peek(), nullptr);
    EXPECT_EQ(plain.field(&Outer::inner).get().a, 5);
}

} // namespace
} // namespace tessivane::toolkit
