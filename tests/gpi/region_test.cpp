// region_test.cpp: region algebra, checked pel by pel against a plain bitmap of the same set.

#include <gtest/gtest.h>

#include <set>

#include "region.h"

using gpi::Region;

namespace {

std::set<std::pair<int, int>> Pels(const Region &r)
{
    std::set<std::pair<int, int>> s;
    for (const RECTL &rc : r.Rects())
        for (LONG y = rc.yBottom; y < rc.yTop; y++)
            for (LONG x = rc.xLeft; x < rc.xRight; x++)
                EXPECT_TRUE(s.insert({x, y}).second) << "overlap at " << x << "," << y;
    return s;
}

std::set<std::pair<int, int>> PelsOf(const RECTL &rc)
{
    std::set<std::pair<int, int>> s;
    for (LONG y = rc.yBottom; y < rc.yTop; y++)
        for (LONG x = rc.xLeft; x < rc.xRight; x++)
            s.insert({x, y});
    return s;
}

struct Case {
    RECTL a, b;
};

// Overlapping, nested, touching, disjoint, identical and empty rectangles.
// clang-format off
const Case kCases[] = {
    {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 10, 10}, {2, 2, 4, 4}},  {{0, 0, 10, 10}, {10, 0, 20, 10}},
    {{0, 0, 3, 3}, {7, 7, 9, 9}},     {{1, 1, 6, 6}, {1, 1, 6, 6}},    {{0, 0, 10, 10}, {4, -5, 6, 20}},
    {{0, 0, 10, 10}, {5, 5, 5, 9}},
};
// clang-format on

TEST(Region, AlgebraMatchesPelSets)
{
    for (const Case &c : kCases) {
        auto pa = PelsOf(c.a), pb = PelsOf(c.b);
        Region u(c.a), i(c.a), d(c.a), x(c.a);
        u.Add(c.b);
        i.Intersect(Region(c.b));
        d.Subtract(c.b);
        x.Xor(Region(c.b));
        std::set<std::pair<int, int>> eu = pa, ei, ed, ex;
        eu.insert(pb.begin(), pb.end());
        for (auto &p : pa)
            (pb.count(p) ? ei : ed).insert(p);
        ex = ed;
        for (auto &p : pb)
            if (!pa.count(p))
                ex.insert(p);
        EXPECT_EQ(Pels(u), eu);
        EXPECT_EQ(Pels(i), ei);
        EXPECT_EQ(Pels(d), ed);
        EXPECT_EQ(Pels(x), ex);
    }
}

TEST(Region, BoxOffsetContainsEquality)
{
    Region r(RECTL{0, 0, 10, 10});
    r.Subtract(RECTL{3, 3, 6, 6});
    EXPECT_FALSE(r.Contains(4, 4));
    EXPECT_TRUE(r.Contains(0, 0));
    EXPECT_FALSE(r.Contains(10, 0)); // right edge excluded
    r.Offset(5, -2);
    RECTL b = r.Box();
    EXPECT_EQ(b.xLeft, 5);
    EXPECT_EQ(b.yBottom, -2);
    EXPECT_EQ(b.xRight, 15);
    EXPECT_EQ(b.yTop, 8);
    Region s(RECTL{5, -2, 15, 8});
    EXPECT_FALSE(r == s);
    r.Add(RECTL{8, 1, 11, 4});
    EXPECT_TRUE(r == s);
    EXPECT_TRUE(Region().Empty());
    EXPECT_TRUE(Region(RECTL{3, 3, 3, 9}).Empty());
}

} // namespace
