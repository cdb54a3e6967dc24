// The mouse and pointer commands without the platform: the record sequences of MOUSE with the
// button state they keep, the release of the modifier keys, and the pointer arithmetic of
// FRAME_SET_POINTER and CLASS_SET_POINTER.
#include <gtest/gtest.h>

#include <vector>

#include "mouseseq.h"

namespace {

uint32_t Clock()
{
    return 1000;
}

struct Played {
    int rc;
    std::vector<PlayRecord> recs;
};

Played Mouse(const char *action, const char *arg2, int down[3], uint32_t dblclk = 500)
{
    PlayRecord recs[PLAY_RECORDS] = {};
    int count = -1;
    Played p;
    p.rc = MouseSequence(action, arg2, 10, 20, dblclk, down, recs, &count, Clock);
    p.recs.assign(recs, recs + count);
    return p;
}

const uint32_t kAt = 20u << 16 | 10u;

} // namespace

TEST(MouseSequence, ActionsAndTheButtonState)
{
    struct {
        const char *action, *arg2;
        int before[3];
        int rc;
        std::vector<uint32_t> msgs; // messages of the records, the end record included
        int after[3];
    } rows[] = {
        {"CLICK", "1", {0, 0, 0}, 0, {0x71, 0x72, 0}, {1, 0, 0}},
        {"CLICK", "32", {0, 0, 0}, 0, {0x74, 0x77, 0x75, 0x78, 0}, {0, 1, 1}},
        {"DOWN", "2", {0, 0, 0}, 0, {0x74, 0}, {0, 1, 0}},
        {"UP", "3", {1, 1, 0}, 0, {0x72, 0x75, 0}, {1, 1, 0}}, // UP uses the state
        {"UP", "", {0, 0, 0}, 0, {0}, {0, 0, 0}},              // nothing down
        {"DCLICK", "1", {0, 0, 0}, 0, {0x71, 0x72, 0x71, 0x72, 0}, {1, 0, 0}},
        {"DOWN", "x", {1, 0, 1}, 5, {}, {0, 0, 0}}, // no digit: cleared
        {"CLICK", "", {0, 1, 0}, 5, {}, {0, 0, 0}},
        {"click", "1", {0, 1, 0}, 5, {}, {0, 1, 0}}, // exact action
        {"DRAG", "1", {1, 0, 0}, 5, {}, {1, 0, 0}},
    };
    for (const auto &r : rows) {
        int down[3] = {r.before[0], r.before[1], r.before[2]};
        Played p = Mouse(r.action, r.arg2, down);
        EXPECT_EQ(p.rc, r.rc) << r.action << " " << r.arg2;
        ASSERT_EQ(p.recs.size(), r.msgs.size()) << r.action << " " << r.arg2;
        for (size_t i = 0; i < p.recs.size(); i++) {
            EXPECT_EQ(p.recs[i].msg, r.msgs[i]) << r.action << " " << i;
            if (p.recs[i].msg != 0) {
                EXPECT_EQ(p.recs[i].mp1, kAt);
                EXPECT_EQ(p.recs[i].mp2, 0u);
            }
        }
        for (int b = 0; b < 3; b++)
            EXPECT_EQ(down[b], r.after[b]) << r.action << " button " << b + 1;
    }
}

TEST(MouseSequence, DoubleClickDelay)
{
    struct {
        uint32_t dblclk, d;
    } rows[] = {{500, 227}, {0, 0}, {1000, 454}, {21, 9}};
    for (const auto &r : rows) {
        int down[3] = {0, 0, 0};
        Played p = Mouse("DCLICK", "1", down, r.dblclk);
        ASSERT_EQ(p.recs.size(), 5u);
        EXPECT_EQ(p.recs[0].time, 1000u);
        EXPECT_EQ(p.recs[1].time, 1000u);
        EXPECT_EQ(p.recs[2].time, 1000u + r.d) << r.dblclk;
        EXPECT_EQ(p.recs[3].time, 1000u);
    }
}

TEST(MouseSequence, ModifierKeysArePressedAndReleased)
{
    int down[3] = {0, 0, 0};
    Played p = Mouse("CLICK", "ca1s", down);
    ASSERT_EQ(p.recs.size(), 5u);
    const uint32_t flags = KEYF_CTRL | KEYF_ALT | KEYF_SHIFT | KEYF_VIRTUALKEY;
    EXPECT_EQ(p.recs[0].msg, 0x7Au);
    EXPECT_EQ(p.recs[0].mp1, flags | 1u << 16); // repeat 1, scan code 0
    EXPECT_EQ(p.recs[0].mp2, 10u << 16);        // Ctrl first
    EXPECT_EQ(p.recs[1].mp2, 11u << 16);        // then Alt
    EXPECT_EQ(p.recs[2].msg, 0x71u);
    PlayRecord rel[PLAY_RECORDS] = {};
    ASSERT_EQ(MouseReleaseSequence("ca1s", rel, Clock), 3);
    EXPECT_EQ(rel[0].mp1, flags | KEYF_KEYUP | 1u << 16);
    EXPECT_EQ(rel[0].mp2, 11u << 16); // Alt released first
    EXPECT_EQ(rel[1].mp2, 10u << 16);
    EXPECT_EQ(rel[2].msg, 0u);
    // Shift alone writes no key record, so there is nothing to release.
    EXPECT_EQ(MouseReleaseSequence("1s", rel, Clock), 0);
    EXPECT_EQ(Mouse("CLICK", "1s", down).recs.size(), 3u);
}

TEST(PointerArithmetic, FrameKeywords)
{
    // A window at (100, 200) of size 300 x 150.
    struct {
        const char *kw;
        int32_t x, y;
    } rows[] = {
        {"TR", 399, 349}, {"RT", 399, 349}, {"R", 399, 275},  {"B", 250, 200},  {"L", 100, 275},
        {"T", 250, 349},  {"TL", 100, 349}, {"BR", 399, 200}, {"BL", 100, 200}, {"LB", 100, 200},
    };
    for (const auto &r : rows) {
        int32_t dx = -1, dy = -1;
        ASSERT_TRUE(FrameKeywordOffset(r.kw, 300, 150, &dx, &dy)) << r.kw;
        EXPECT_EQ(100 + dx, r.x) << r.kw;
        EXPECT_EQ(200 + dy, r.y) << r.kw;
    }
    int32_t dx, dy;
    for (const char *no : {"tr", "C", "", "TRB", " R"})
        EXPECT_FALSE(FrameKeywordOffset(no, 300, 150, &dx, &dy)) << no;
}

TEST(PointerArithmetic, GridCells)
{
    struct {
        int32_t k, n, s;
        int zeroMiddle;
        int32_t off;
    } rows[] = {
        {2, 4, 300, 0, 112}, // the worked example: column 2 of 4 ...
        {1, 3, 150, 0, 25},  // ... and row 1 of 3: (212, 225) on the window above
        {4, 4, 300, 0, 262},     {5, 4, 300, 0, 337}, // beyond the last part: outside on the right
        {-1, 4, 300, 0, -37},                         // outside on the left, truncated toward zero
        {-2, 4, 300, 0, -112},   {0, 4, 300, 0, 0},   // FRAME_SET_POINTER: the corner
        {0, 4, 300, 1, 150},                          // CLASS_SET_POINTER: the middle
        {1, 0, 300, 0, 150},                          // a count below 2 is 1
        {1, -7, 301, 0, 150},    {65537, 2, 300, 0, 75}, // the index is cut to 16 bits
        {65535, 2, 300, 0, -75},
    };
    for (const auto &r : rows)
        EXPECT_EQ(GridOffset(r.k, r.n, r.s, r.zeroMiddle), r.off) << r.k << " of " << r.n;
}
