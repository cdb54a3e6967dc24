// Candidate lists: reading-order insertion, stacking order, pick/count/contains/release, and the
// style filter.
#include <gtest/gtest.h>

#include <vector>

#include "candidate.h"
#include "rules.h"

namespace {

Candidate At(uint32_t w, int32_t left, int32_t bottom, int32_t width = 10, int32_t height = 10)
{
    Candidate c{};
    c.window = w;
    c.left = left;
    c.bottom = bottom;
    c.width = width;
    c.height = height;
    return c;
}

std::vector<uint32_t> Order(const CandidateList &l)
{
    std::vector<uint32_t> v;
    for (Candidate *c = l.head; c; c = c->next)
        v.push_back(c->window);
    return v;
}

std::vector<uint32_t> Insert(std::vector<Candidate> found, int stacking)
{
    CandidateList l{};
    for (const auto &c : found)
        EXPECT_EQ(CandAdd(&l, &c, stacking), 0);
    auto v = Order(l);
    CandRelease(&l);
    EXPECT_EQ(l.head, nullptr);
    return v;
}

} // namespace

TEST(ReadingOrder, RowsTopToBottomThenLeftToRight)
{
    struct {
        const char *what;
        std::vector<Candidate> found;
        std::vector<uint32_t> order;
    } cases[] = {
        {"same row, found right first", {At(1, 100, 50), At(2, 10, 50)}, {2, 1}},
        {"a higher button comes first even when further right",
         {At(1, 10, 50), At(2, 200, 50), At(3, 300, 80)},
         {3, 1, 2}},
        {"equal positions: the later one first",
         {At(1, 10, 50), At(2, 10, 50), At(3, 10, 50)},
         {3, 2, 1}},
        {"same bottom: the one further left comes first, even when the other is taller",
         {At(1, 10, 50, 10, 10), At(2, 50, 50, 10, 30)},
         {1, 2}},
        {"grid of two rows found column by column",
         {At(1, 10, 10), At(2, 10, 50), At(3, 60, 10), At(4, 60, 50)},
         {2, 4, 1, 3}},
        {"same top, the lower one further left comes first",
         {At(1, 50, 50, 10, 10), At(2, 10, 40, 10, 20)},
         {2, 1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Insert(c.found, 0), c.order) << c.what;
}

TEST(ReadingOrder, StackingOrderKeepsTheOrderFound)
{
    EXPECT_EQ(Insert({At(1, 100, 50), At(2, 10, 90), At(3, 10, 50)}, 1),
              (std::vector<uint32_t>{1, 2, 3}));
}

TEST(CandidateList, PickCountContains)
{
    CandidateList l{};
    Candidate a = At(11, 0, 0), b = At(22, 20, 0), c = At(33, 40, 0), other = At(44, 0, 0);
    EXPECT_EQ(CandCount(&l), 0);
    EXPECT_EQ(CandPick(&l, 1), nullptr);
    CandAdd(&l, &a, 1);
    CandAdd(&l, &b, 1);
    CandAdd(&l, &c, 1);
    EXPECT_EQ(CandCount(&l), 3);
    EXPECT_EQ(CandPick(&l, 0), nullptr);
    EXPECT_EQ(CandPick(&l, 1)->window, 11u);
    EXPECT_EQ(CandPick(&l, 3)->window, 33u);
    EXPECT_EQ(CandPick(&l, 4), nullptr);
    EXPECT_EQ(CandPick(&l, 65535), nullptr);
    EXPECT_TRUE(CandContains(&l, &b));
    EXPECT_FALSE(CandContains(&l, &other));
    EXPECT_FALSE(CandContains(&l, nullptr));
    CandRelease(&l);
    EXPECT_EQ(CandCount(&l), 0);
}

TEST(StyleFilter, ButtonKindsOfTheCommands)
{
    // For each style 0..7 (plus high style bits that must be ignored): accepted by which kind?
    // columns: push (6), check (24), radio (28), any (3)
    // clang-format off
    struct { uint32_t style; bool push, check, radio; } cases[] = {
        {0, true, false, false},  {1, false, true, false}, {2, false, true, false},
        {3, false, false, true},  {4, false, false, true}, {5, false, true, false},
        {6, false, false, false}, {7, false, false, false},
        {0x80000002u, false, true, false},   // WS_VISIBLE and the like do not count
        {0x0106u, false, false, false},      // only the low 7 bits count: 6, BS_AUTO3STATE
    };
    // clang-format on
    StyleFilter push, check, radio, any;
    CmdStyleFilter(6, &push);
    CmdStyleFilter(24, &check);
    CmdStyleFilter(28, &radio);
    CmdStyleFilter(3, &any);
    for (const auto &c : cases) {
        EXPECT_EQ(StylePasses(&push, c.style) != 0, c.push) << "style " << c.style;
        EXPECT_EQ(StylePasses(&check, c.style) != 0, c.check) << "style " << c.style;
        EXPECT_EQ(StylePasses(&radio, c.style) != 0, c.radio) << "style " << c.style;
        EXPECT_TRUE(StylePasses(&any, c.style)) << "style " << c.style;
    }
}
