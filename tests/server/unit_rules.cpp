// The command table: every row at its own number, and the three per-command sets of the loop
// with exactly their members.
#include <gtest/gtest.h>

#include <set>

#include "rules.h"

namespace {

std::set<uint32_t> WithFlag(uint8_t flag)
{
    std::set<uint32_t> s;
    for (uint32_t n = 0; n < 300; n++)
        if (CmdFlags(n) & flag)
            s.insert(n);
    return s;
}

} // namespace

TEST(CommandTable, RowsSitAtTheirNumbers)
{
    for (uint32_t n = 0; n < CMD_COUNT; n++) {
        const CmdRule *r = CmdRuleOf(n);
        ASSERT_NE(r, nullptr) << n;
        EXPECT_EQ(r->number, n) << r->name;
    }
    EXPECT_EQ(CmdRuleOf(CMD_COUNT), nullptr);
    EXPECT_EQ(CmdRuleOf(0xFFFFFFFFu), nullptr);
}

TEST(CommandTable, ExemptSetHasItsTenMembers)
{
    std::set<uint32_t> want = {0, 1, 47, 49, 67, 68, 69, 70, 71, 72};
    EXPECT_EQ(WithFlag(CF_EXEMPT), want);
    EXPECT_EQ(want.size(), 10u);
}

TEST(CommandTable, NonRebuildingSetHasIts31Members)
{
    std::set<uint32_t> want = {3,  4,  5,  7,  8,  9,  11, 12, 14, 15, 17, 18, 21, 23, 24, 26,
                               27, 28, 30, 31, 34, 35, 36, 42, 46, 50, 53, 54, 55, 61, 72};
    EXPECT_EQ(WithFlag(CF_KEEPSNAP), want);
    EXPECT_EQ(want.size(), 31u);
}

TEST(CommandTable, OnlyFrameSetPointerSkipsTheWait)
{
    EXPECT_EQ(WithFlag(CF_NOWAIT), (std::set<uint32_t>{59}));
}

TEST(CommandTable, HandlerGroups)
{
    // The groups of the dispatch; 56, 73 and numbers from 77 up have none.
    struct {
        uint8_t group;
        std::set<uint32_t> numbers;
    } groups[] = {
        {GRP_SELECT, {0, 1, 2, 5, 7, 46, 47, 64, 65, 72, 74, 75, 76}},
        {GRP_TIMING, {49, 57}},
        {GRP_BUTTONS, {3, 4, 6, 8, 23, 24, 25, 27, 28, 29}},
        {GRP_ENTRY, {9, 10, 11, 12, 13, 14, 48}},
        {GRP_LIST, {17, 18, 19, 20, 21, 35, 36, 37, 38}},
        {GRP_SPIN, {30, 31, 32, 33, 34}},
        {GRP_CONTAINER, {26, 44, 45, 58, 60, 63}},
        {GRP_MENU, {15, 16, 42, 43, 50, 51, 53, 54, 55}},
        {GRP_KEYBOARD, {22}},
        {GRP_POINTER, {39, 40, 41, 52, 59, 61, 62}},
        {GRP_IMAGE, {66, 67}},
        {GRP_DESKTOP, {68, 69, 70, 71}},
        {GRP_NONE, {56, 73, 77, 200, 0xFFFFFFFFu}},
    };
    size_t total = 0;
    for (const auto &g : groups) {
        for (uint32_t n : g.numbers)
            EXPECT_EQ(CmdGroupOf(n), g.group) << "command " << n;
        if (g.group != GRP_NONE)
            total += g.numbers.size();
    }
    EXPECT_EQ(total, 75u); // every row but 56 and 73
}

TEST(CommandTable, StyleFiltersOfTheButtonCommands)
{
    // clang-format off
    struct { uint32_t cmd; int count; int32_t s0, s1, s2; } cases[] = {
        {6, 1, 0, -1, -1},  {8, 1, 0, -1, -1},  {39, 1, 0, -1, -1},
        {23, 3, 1, 2, 5},   {24, 3, 1, 2, 5},   {25, 3, 1, 2, 5},   {41, 3, 1, 2, 5},
        {27, 2, 3, 4, -1},  {28, 2, 3, 4, -1},  {29, 2, 3, 4, -1},  {40, 2, 3, 4, -1},
        {3, 1, -1, -1, -1}, {4, 1, -1, -1, -1}, {62, 1, -1, -1, -1}, {500, 1, -1, -1, -1},
    };
    // clang-format on
    for (const auto &c : cases) {
        StyleFilter f;
        CmdStyleFilter(c.cmd, &f);
        EXPECT_EQ(f.count, c.count) << c.cmd;
        EXPECT_EQ(f.styles[0], c.s0) << c.cmd;
        if (c.count > 1) {
            EXPECT_EQ(f.styles[1], c.s1) << c.cmd;
        }
        if (c.count > 2) {
            EXPECT_EQ(f.styles[2], c.s2) << c.cmd;
        }
    }
}
