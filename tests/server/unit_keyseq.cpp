// Keyboard simulation without the platform: the character table built from a fake layout (a
// translation source with a dead key), the keystroke generator on the worked example, and the
// record sequences of KEYBOARD for named keys, texts, the desktop's own process and the limit.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "keyseq.h"

namespace {

// A small PC layout: the letters on their usual scan codes (Shift for capitals), digits 2..11,
// space; scan 13 is a dead acute in the Normal state (with e: 0x82, with Shift e: 0x90, with
// space: 0xEF); scan 16 in the Alt state gives '@'; scan 40 with Shift gives 0xEF again, plainly;
// scan 44 gives 'a' a second time; Ctrl a gives 0x01.
struct FakeLayout {
    std::map<std::pair<int, int>, int> plain; // (scan, state word) -> character
    bool pending = false;
    int translations = 0;

    FakeLayout()
    {
        const char *rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        int first[] = {16, 30, 44};
        for (int r = 0; r < 3; r++)
            for (int i = 0; rows[r][i]; i++) {
                plain[{first[r] + i, 0x0000}] = rows[r][i];
                plain[{first[r] + i, 0x0001}] = rows[r][i] - 'a' + 'A';
            }
        for (int d = 1; d <= 9; d++)
            plain[{d + 1, 0}] = '0' + d;
        plain[{11, 0}] = '0';
        plain[{57, 0}] = ' ';
        plain[{16, 0x0808}] = '@';
        plain[{40, 0x0001}] = 0xEF;
        plain[{44, 0x0000}] = 'z'; // scan 44 is z ...
        plain[{45, 0x0808}] = 'a'; // ... and AltGr x gives a second 'a', which loses
        plain[{30, 0x0404}] = 0x01;
    }
    static int Xlate(void *ctx, uint8_t scan, uint16_t state, uint8_t *ch)
    {
        FakeLayout *l = static_cast<FakeLayout *>(ctx);
        l->translations++;
        *ch = 0;
        if (l->pending) {
            l->pending = false;
            if (scan == 18 && state == 0)
                *ch = 0x82;
            else if (scan == 18 && state == 1)
                *ch = 0x90;
            else if (scan == 57 && state == 0)
                *ch = 0xEF;
            return 1;
        }
        if (scan == 13 && state == 0) {
            l->pending = true;
            return 0;
        }
        auto it = l->plain.find({scan, state});
        if (it != l->plain.end())
            *ch = (uint8_t)it->second;
        return 1;
    }
};

struct Table {
    CharKeyEntry t[256];
    int translations;
    Table()
    {
        FakeLayout l;
        BuildCharKeyTable(t, FakeLayout::Xlate, &l);
        translations = l.translations;
    }
};

const Table &TheTable()
{
    static Table t;
    return t;
}

uint32_t g_clock;
uint32_t Clock()
{
    return ++g_clock;
}

struct Rec {
    uint32_t msg;
    uint16_t flags;
    uint8_t scan;
    uint32_t mp2;
};

std::vector<Rec> Seq(const char *key, const char *mods, int desktop = 0)
{
    PlayRecord recs[PLAY_RECORDS] = {};
    int n = KeyboardSequence(TheTable().t, key, mods, desktop, recs, Clock);
    EXPECT_LE(n, PLAY_RECORDS);
    std::vector<Rec> v;
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(recs[i].msg == 0, i == n - 1) << "record " << i;
        if (recs[i].msg != 0) {
            EXPECT_EQ((recs[i].mp1 >> 16) & 0xFF, 1u) << "repeat count of record " << i;
        }
        v.push_back({recs[i].msg, (uint16_t)(recs[i].mp1 & 0xFFFF), (uint8_t)(recs[i].mp1 >> 24),
                     recs[i].mp2});
    }
    for (int i = 1; i < n; i++)
        EXPECT_GE(recs[i].time, recs[i - 1].time) << "stamps in writing order";
    return v;
}

// Plays the records on a model keyboard: the keys down after the sequence, by scan code.
std::set<int> KeysLeftDown(const std::vector<Rec> &v)
{
    std::set<int> down;
    for (const Rec &r : v) {
        if (r.msg != KEY_WM_CHAR || !(r.flags & KEYF_SCANCODE))
            continue;
        if (r.flags & KEYF_KEYUP)
            down.erase(r.scan);
        else
            down.insert(r.scan);
    }
    return down;
}

// The characters that reach a window: the character of every key down.
std::string Typed(const std::vector<Rec> &v)
{
    std::string s;
    for (const Rec &r : v)
        if (r.msg == KEY_WM_CHAR && (r.flags & KEYF_SCANCODE) && !(r.flags & KEYF_KEYUP) &&
            !(r.flags & KEYF_DEADKEY) && !(r.flags & KEYF_VIRTUALKEY) && !(r.flags & KEYF_TOGGLE))
            s += (char)(r.mp2 & 0xFF);
    return s;
}

} // namespace

TEST(CharKeyTable, EntriesFromTheLayout)
{
    const CharKeyEntry *t = TheTable().t;
    // clang-format off
    struct { int ch; int composite, scan1, flags1, scan2, flags2; } rows[] = {
        {'a',  0, 30, 0,          0,  0},            // the first plain keystroke wins over AltGr x
        {'A',  0, 30, KEYF_SHIFT, 0,  0},
        {'b',  0, 48, 0,          0,  0},
        {'@',  0, 16, KEYF_ALT,   0,  0},
        {0x01, 0, 30, KEYF_CTRL,  0,  0},
        {0x82, 1, 13, 0,          18, 0},            // dead acute, then e
        {0x90, 1, 13, 0,          18, KEYF_SHIFT},   // dead acute, then Shift e
        {0xEF, 0, 40, KEYF_SHIFT, 0,  0},            // a plain keystroke replaced the dead pair
        {'~',  0, 0,  0,          0,  0},            // no key types it
        {0,    0, 0,  0,          0,  0},
    };
    // clang-format on
    for (const auto &r : rows) {
        const CharKeyEntry &e = t[r.ch];
        EXPECT_EQ(e.ch, r.ch);
        EXPECT_EQ((int)e.composite, r.composite) << r.ch;
        EXPECT_EQ(e.scan1, r.scan1) << r.ch;
        EXPECT_EQ(e.flags1, r.flags1) << r.ch;
        EXPECT_EQ(e.scan2, r.scan2) << r.ch;
        EXPECT_EQ(e.flags2, r.flags2) << r.ch;
    }
    // 127 x 4 plain translations; the one dead key: 127 x 3 second keys, each armed again but
    // the first (every second key completes in this layout, so nothing is dropped).
    EXPECT_EQ(TheTable().translations, 508 + 381 + 380);
}

TEST(CharKeyTable, ADeviceThatTranslatesNothingLeavesAnEmptyTable)
{
    CharKeyEntry t[256];
    BuildCharKeyTable(
        t,
        [](void *, uint8_t, uint16_t, uint8_t *ch) {
            *ch = 0;
            return 1;
        },
        nullptr);
    for (int c = 0; c < 256; c++) {
        EXPECT_EQ(t[c].ch, c);
        EXPECT_EQ(t[c].scan1, 0);
    }
}

TEST(KeystrokeGenerator, WorkedExampleCapitalAThenSmallB)
{
    KeyGen g;
    PlayRecord rec = {};
    struct {
        uint32_t msg;
        uint16_t flags;
        uint8_t scan;
        uint32_t mp2;
    } want[] = {
        {0x7A, 0x0006, 42, 9u << 16}, // Shift press
        {0x7A, 0x000C, 30, 0x1E41},   // A down
        {0x7A, 0x004C, 30, 0x1E41},   // A up
        {0x7A, 0x004E, 42, 9u << 16}, // Shift release
        {0x7A, 0x0004, 48, 0x3062},   // b down
        {0x7A, 0x0044, 48, 0x3062},   // b up
        {0, 0, 0, 0},                 // end
    };
    int i = 0;
    for (const auto &w : want) {
        NextKeystroke(TheTable().t, &g, "Ab", 2, &rec, i == 0);
        EXPECT_EQ(rec.msg, w.msg) << i;
        if (w.msg != 0) {
            EXPECT_EQ(rec.mp1 & 0xFFFF, w.flags) << i;
            EXPECT_EQ((rec.mp1 >> 16) & 0xFF, 1u) << i;
            EXPECT_EQ(rec.mp1 >> 24, w.scan) << i;
            EXPECT_EQ(rec.mp2, w.mp2) << i;
        }
        i++;
    }
}

TEST(KeyboardSequence, NamedKeys)
{
    struct {
        const char *key, *mods;
        int desktop;
        std::vector<Rec> want;
    } rows[] = {
        {"ENTER",
         "",
         0,
         {{0x7A, 0x0007, 90, 30u << 16 | 13}, {0x7A, 0x0147, 90, 30u << 16 | 13}, {0, 0, 0, 0}}},
        {"F4",
         "a",
         0,
         {{0x7A, 0x0026, 62, 35u << 16}, {0x7A, 0x0166, 62, 35u << 16}, {0, 0, 0, 0}}},
        {"TAB",
         "xcs",
         0,
         {{0x7A, 0x001E, 15, 6u << 16}, {0x7A, 0x015E, 15, 6u << 16}, {0, 0, 0, 0}}},
        {"ESC", "", 1, {{0x7A, 0x0146, 1, 15u << 16}, {0, 0, 0, 0}}}, // the desktop's own process
    };
    for (const auto &r : rows) {
        std::vector<Rec> got = Seq(r.key, r.mods, r.desktop);
        ASSERT_EQ(got.size(), r.want.size()) << r.key;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].msg, r.want[i].msg) << r.key << " " << i;
            if (got[i].msg == 0)
                continue;
            EXPECT_EQ(got[i].flags, r.want[i].flags) << r.key << " " << i;
            EXPECT_EQ(got[i].scan, r.want[i].scan) << r.key << " " << i;
            EXPECT_EQ(got[i].mp2, r.want[i].mp2) << r.key << " " << i;
        }
    }
}

TEST(KeyboardSequence, ModifierLetters)
{
    EXPECT_EQ(ModifierLetters("xcs"), KEYF_CTRL | KEYF_SHIFT);
    EXPECT_EQ(ModifierLetters("x"), 0);
    EXPECT_EQ(ModifierLetters("aAaC"), KEYF_ALT | KEYF_CTRL);
    EXPECT_EQ(ModifierLetters(""), 0);
}

TEST(KeyboardSequence, Texts)
{
    struct {
        const char *key, *mods;
        std::vector<std::pair<uint16_t, uint8_t>>
            want; // flags and scan of every record but the end
    } rows[] = {
        // Not a key name: five characters.
        {"enter",
         "",
         {{4, 18},
          {0x44, 18},
          {4, 49},
          {0x44, 49},
          {4, 20},
          {0x44, 20},
          {4, 18},
          {0x44, 18},
          {4, 19},
          {0x44, 19}}},
        // Ctrl and Shift around the text, their bits in every key record.
        {"a",
         "xcs",
         {{0x1014, 29}, {0x100C, 42}, {0x001C, 30}, {0x005C, 30}, {0x1054, 29}, {0x104C, 42}}},
        // No key makes ~: scan code 0, the bits of M, no modifier key of the generator.
        {"~", "s", {{0x100C, 42}, {0x000C, 0}, {0x004C, 0}, {0x104C, 42}}},
        // A dead-key character: four key records.
        {"\x82", "", {{0x0204, 13}, {0x0244, 13}, {0x0404, 18}, {0x0444, 18}}},
        // The second key in another shift state: Shift pressed between the two strokes.
        {"\x90",
         "",
         {{0x0204, 13}, {0x0244, 13}, {0x0006, 42}, {0x040C, 18}, {0x044C, 18}, {0x004E, 42}}},
        // Alt Graph.
        {"@", "", {{0x0006, 94}, {0x0024, 16}, {0x0064, 16}, {0x0066, 94}}},
        // An empty text: the modifiers of argument 2 only, or nothing.
        {"", "a", {{0x1024, 56}, {0x1064, 56}}},
        {"", "", {}},
    };
    for (const auto &r : rows) {
        std::vector<Rec> got = Seq(r.key, r.mods);
        ASSERT_EQ(got.size(), r.want.size() + 1) << r.key;
        for (size_t i = 0; i < r.want.size(); i++) {
            EXPECT_EQ(got[i].flags, r.want[i].first) << r.key << " " << i;
            EXPECT_EQ(got[i].scan, r.want[i].second) << r.key << " " << i;
        }
    }
    // The character of both strokes of a dead-key character is the wanted one.
    for (const Rec &r : Seq("\x82", ""))
        if (r.msg) {
            EXPECT_EQ(r.mp2 & 0xFF, 0x82u);
        }
}

TEST(KeyboardSequence, DesktopProcessText)
{
    std::vector<Rec> got = Seq("abc", "c", 1);
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(got[i].flags, KEYF_CHAR | KEYF_CTRL);
        EXPECT_EQ(got[i].scan, 0);
        EXPECT_EQ(got[i].mp2, (uint32_t) "abc"[i]);
    }
    EXPECT_EQ(Seq(std::string(100, 'x').c_str(), "", 1).size(), 81u);
}

TEST(KeyboardSequence, FiftyLettersGiveEightyRecords)
{
    std::string text(50, 'q');
    std::vector<Rec> got = Seq(text.c_str(), "");
    EXPECT_EQ(got.size(), 81u);
    EXPECT_EQ(Typed(got), std::string(40, 'q'));
}

TEST(KeyboardSequence, EverySequenceFitsAndReleasesEverything)
{
    // Texts at the limit, with and without the command's modifiers, cut anywhere in a character.
    std::string caps(120, 'Q'), mixed, dead, bytes;
    for (int i = 0; i < 40; i++)
        mixed += (i % 3) ? "aB" : "@";
    for (int i = 0; i < 40; i++)
        dead += "\x90\x82";
    for (int c = 1; c < 256; c++)
        bytes += (char)c;
    bytes.resize(255);
    const char *mods[] = {"", "s", "ca", "acs"};
    for (const std::string *t : {&caps, &mixed, &dead, &bytes})
        for (const char *m : mods)
            for (size_t start = 0; start < 6; start++) {
                std::string text = t->substr(start);
                std::vector<Rec> got = Seq(text.c_str(), m);
                ASSERT_LE(got.size(), (size_t)PLAY_RECORDS) << m;
                EXPECT_TRUE(KeysLeftDown(got).empty()) << "mods " << m << " start " << start;
                // What was typed is a prefix of the text, whole characters only.
                std::string typed = Typed(got);
                EXPECT_EQ(text.compare(0, typed.size(), typed), 0) << m;
                EXPECT_GT(typed.size(), 10u) << m;
            }
}
