/*
 * kbd_test.cpp: the keyboard layouts, code pages, the keyboard device's translation and the
 * WM_CHAR translation, checked against libxkbcommon and iconv used directly.
 *
 * The reference side finds keys by their XKB names (the physical positions of a PC keyboard),
 * not through the platform's scan-code table, so a wrong row in that table shows up as a
 * mismatch on every layout.
 */
#include "codepage.h"
#include "kbdtrans.h"
#include "layout.h"
#include "wmchar.h"

#include "pmwin.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <string>
#include <vector>

using namespace plat::kbd;

namespace {

// The XKB name of the key at each scan code.
struct NamedScan {
    uint8_t scan;
    const char *name;
};
// clang-format off
constexpr NamedScan kKeyNames[] = {
    {1, "ESC"},   {2, "AE01"},  {3, "AE02"},  {4, "AE03"},  {5, "AE04"},  {6, "AE05"},
    {7, "AE06"},  {8, "AE07"},  {9, "AE08"},  {10, "AE09"}, {11, "AE10"}, {12, "AE11"},
    {13, "AE12"}, {14, "BKSP"}, {15, "TAB"},  {16, "AD01"}, {17, "AD02"}, {18, "AD03"},
    {19, "AD04"}, {20, "AD05"}, {21, "AD06"}, {22, "AD07"}, {23, "AD08"}, {24, "AD09"},
    {25, "AD10"}, {26, "AD11"}, {27, "AD12"}, {28, "RTRN"}, {29, "LCTL"}, {30, "AC01"},
    {31, "AC02"}, {32, "AC03"}, {33, "AC04"}, {34, "AC05"}, {35, "AC06"}, {36, "AC07"},
    {37, "AC08"}, {38, "AC09"}, {39, "AC10"}, {40, "AC11"}, {41, "TLDE"}, {42, "LFSH"},
    {43, "BKSL"}, {44, "AB01"}, {45, "AB02"}, {46, "AB03"}, {47, "AB04"}, {48, "AB05"},
    {49, "AB06"}, {50, "AB07"}, {51, "AB08"}, {52, "AB09"}, {53, "AB10"}, {54, "RTSH"},
    {55, "KPMU"}, {56, "LALT"}, {57, "SPCE"}, {58, "CAPS"}, {59, "FK01"}, {60, "FK02"},
    {61, "FK03"}, {62, "FK04"}, {63, "FK05"}, {64, "FK06"}, {65, "FK07"}, {66, "FK08"},
    {67, "FK09"}, {68, "FK10"}, {69, "NMLK"}, {70, "SCLK"}, {71, "KP7"},  {72, "KP8"},
    {73, "KP9"},  {74, "KPSU"}, {75, "KP4"},  {76, "KP5"},  {77, "KP6"},  {78, "KPAD"},
    {79, "KP1"},  {80, "KP2"},  {81, "KP3"},  {82, "KP0"},  {83, "KPDL"}, {86, "LSGT"},
    {87, "FK11"}, {88, "FK12"}, {90, "KPEN"}, {91, "RCTL"}, {92, "KPDV"}, {93, "PRSC"},
    {94, "RALT"}, {95, "PAUS"}, {96, "HOME"}, {97, "UP"},   {98, "PGUP"}, {99, "LEFT"},
    {100, "RGHT"}, {101, "END"}, {102, "DOWN"}, {103, "PGDN"}, {104, "INS"}, {105, "DELE"},
    {126, "LWIN"}, {127, "RWIN"},
};
// clang-format on

const char *KeyName(uint8_t scan)
{
    for (const auto &k : kKeyNames)
        if (k.scan == scan)
            return k.name;
    return nullptr;
}

// The four shift states of the keyboard simulation: word and the keys a person holds for it.
struct ShiftState {
    uint16_t word;
    std::vector<const char *> keys;
};
const ShiftState kStates[] = {
    {0x0000, {}},
    {0x0001, {"RTSH"}},
    {0x0808, {"RALT"}},
    {0x0404, {"RCTL"}},
};

// The reference: XKB and iconv used directly.
struct Reference {
    xkb_context *ctx = nullptr;
    xkb_keymap *km = nullptr;
    xkb_compose_table *ct = nullptr;
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    explicit Reference(const char *layout, const char *charset)
    {
        ctx = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
        xkb_rule_names n = {"evdev", "pc105", layout, "", ""};
        km = xkb_keymap_new_from_names(ctx, &n, XKB_KEYMAP_COMPILE_NO_FLAGS);
        ct = xkb_compose_table_new_from_locale(ctx, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
        cd = iconv_open(charset, "UTF-32LE");
    }
    ~Reference()
    {
        iconv_close(cd);
        xkb_compose_table_unref(ct);
        xkb_keymap_unref(km);
        xkb_context_unref(ctx);
    }
    uint8_t Byte(char32_t c)
    {
        if (!c)
            return 0;
        char in[4] = {char(c & 0xff), char(c >> 8 & 0xff), char(c >> 16 & 0xff), char(c >> 24)};
        char out[4] = {};
        char *ip = in, *op = out;
        size_t il = 4, ol = 1;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || ol != 0)
            return 0;
        return static_cast<uint8_t>(out[0]);
    }
    // The keysym and the character (Ctrl applied) of a key in a state.
    void Key(uint8_t scan, const ShiftState &st, xkb_keysym_t &sym, char32_t &ch)
    {
        sym = 0;
        ch = 0;
        const char *name = KeyName(scan);
        if (!name)
            return;
        xkb_keycode_t kc = xkb_keymap_key_by_name(km, name);
        xkb_state *s = xkb_state_new(km);
        for (const char *k : st.keys)
            xkb_state_update_key(s, xkb_keymap_key_by_name(km, k), XKB_KEY_DOWN);
        sym = xkb_state_key_get_one_sym(s, kc);
        ch = xkb_state_key_get_utf32(s, kc);
        xkb_state_unref(s);
    }
    // Feeds keysyms through a compose state: its status and result.
    xkb_compose_status Compose(std::vector<xkb_keysym_t> syms, char32_t &ch)
    {
        xkb_compose_state *cs = xkb_compose_state_new(ct, XKB_COMPOSE_STATE_NO_FLAGS);
        for (auto s : syms)
            xkb_compose_state_feed(cs, s);
        auto st = xkb_compose_state_get_status(cs);
        ch =
            st == XKB_COMPOSE_COMPOSED ? xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(cs)) : 0;
        xkb_compose_state_unref(cs);
        return st;
    }
};

bool Dead(xkb_keysym_t s)
{
    return s >= XKB_KEY_dead_grave && s <= XKB_KEY_dead_greek;
}

struct Kit {
    std::unique_ptr<Layout> layout;
    std::unique_ptr<CodePage> cp;
    Kit(const char *name, int page)
    {
        std::string err;
        layout = Layout::Open(name, err);
        EXPECT_TRUE(layout) << err;
        cp = CodePage::Open(page, err);
        EXPECT_TRUE(cp) << err;
    }
};

uint8_t TranslateOnce(Translator &t, uint8_t scan, uint16_t word, uint16_t &complete)
{
    TransRecord r = {};
    r.chScan = scan;
    r.fbStatus = 0x40;
    r.fsState = word;
    r.fsXlate = 1;
    EXPECT_TRUE(t.Translate(r, 0));
    complete = r.fsXlate;
    return r.chChar;
}

} // namespace

// 1. Code pages come from iconv: known bytes, what 850 lacks, unknown pages.
TEST(CodePage, TablesFromIconv)
{
    // clang-format off
  struct Case { int page; char32_t ch; uint8_t byte; } cases[] = {
      {850, U'é', 0x82}, {850, U'ü', 0x81}, {850, U'ê', 0x88}, {850, U'€', 0},
      {850, U'´', 0xEF}, {437, U'é', 0x82}, {437, U'´', 0},    {1252, U'€', 0x80},
      {1252, U'é', 0xE9}, {850, U'A', 0x41}, {437, U'░', 0xB0}, {1252, U'@', 0x40},
  };
    // clang-format on
    for (const auto &c : cases) {
        std::string err;
        auto cp = CodePage::Open(c.page, err);
        ASSERT_TRUE(cp) << err;
        EXPECT_EQ(cp->FromUnicode(c.ch), c.byte) << c.page << " U+" << std::hex << uint32_t(c.ch);
        if (c.byte) {
            EXPECT_EQ(cp->ToUnicode(c.byte), c.ch);
        }
    }
    std::string err;
    EXPECT_FALSE(CodePage::Open(1250, err));
    EXPECT_NE(err.find("1250"), std::string::npos);
}

// 2. Layouts: the three of the desktop open, variants open, unknown ones are a clear error.
TEST(Layout, OpenAndUnknown)
{
    for (const char *name : {"us", "de", "fr", "de(nodeadkeys)"}) {
        std::string err;
        EXPECT_TRUE(Layout::Open(name, err)) << name << ": " << err;
    }
    for (const char *name : {"xx", "nosuchlayout", "", "../us"}) {
        std::string err;
        EXPECT_FALSE(Layout::Open(name, err)) << name;
        EXPECT_NE(err.find("layout"), std::string::npos) << err;
    }
}

// 3. The keyboard device's translation against XKB for every scan code of us, de and fr in the
//    four shift states; every dead key is followed by every key in the first three states as the
//    keyboard simulation's table building does, and scan code 0 drops it.
TEST(KbdDevice, EveryScanCodeMatchesXkb)
{
    for (const char *name : {"us", "de", "fr"}) {
        for (int page : {850, 1252}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(page));
            Kit s(name, page);
            ASSERT_TRUE(s.layout && s.cp);
            Reference ref(name, page == 850 ? "IBM850" : "CP1252");
            Translator t(*s.layout, *s.cp);
            int deadKeys = 0, composed = 0;
            for (int scan = 1; scan <= 127; ++scan) {
                for (const auto &st : kStates) {
                    xkb_keysym_t sym;
                    char32_t ch;
                    ref.Key(static_cast<uint8_t>(scan), st, sym, ch);
                    uint16_t complete;
                    uint8_t got = TranslateOnce(t, static_cast<uint8_t>(scan), st.word, complete);
                    bool modifier = (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) ||
                                    (sym >= XKB_KEY_ISO_Lock && sym <= XKB_KEY_ISO_Level5_Lock) ||
                                    sym == XKB_KEY_Num_Lock;
                    if (!Dead(sym)) {
                        EXPECT_NE(complete, 0) << "scan " << scan << " word " << st.word;
                        EXPECT_EQ(got, modifier ? 0 : ref.Byte(ch))
                            << "scan " << scan << " word " << st.word;
                        continue;
                    }
                    ++deadKeys;
                    EXPECT_EQ(complete, 0) << "dead key at scan " << scan;
                    bool first = true;
                    for (int second = 1; second <= 127; ++second) {
                        for (int j = 0; j < 3; ++j) {
                            if (!first)
                                TranslateOnce(t, static_cast<uint8_t>(scan), st.word, complete);
                            first = false;
                            xkb_keysym_t sym2;
                            char32_t ch2;
                            ref.Key(static_cast<uint8_t>(second), kStates[j], sym2, ch2);
                            uint8_t got2 = TranslateOnce(t, static_cast<uint8_t>(second),
                                                         kStates[j].word, complete);
                            bool mod2 =
                                (sym2 >= XKB_KEY_Shift_L && sym2 <= XKB_KEY_Hyper_R) ||
                                (sym2 >= XKB_KEY_ISO_Lock && sym2 <= XKB_KEY_ISO_Level5_Lock) ||
                                sym2 == XKB_KEY_Num_Lock || sym2 == XKB_KEY_NoSymbol;
                            char32_t want = 0;
                            auto status =
                                mod2 ? XKB_COMPOSE_COMPOSING : ref.Compose({sym, sym2}, want);
                            if (status == XKB_COMPOSE_COMPOSED) {
                                EXPECT_NE(complete, 0);
                                EXPECT_EQ(got2, ref.Byte(want))
                                    << "dead " << scan << " then " << second;
                                if (got2)
                                    ++composed;
                            } else if (status == XKB_COMPOSE_CANCELLED && !mod2) {
                                EXPECT_NE(complete, 0);
                                EXPECT_EQ(got2, Dead(sym2) ? 0 : ref.Byte(ch2))
                                    << "dead " << scan << " then " << second;
                            }
                            if (complete == 0) {
                                TranslateOnce(t, 0, kStates[j].word, complete);
                            }
                            EXPECT_FALSE(t.DeadKeyPending()) << "scan 0 drops the dead key";
                        }
                    }
                }
            }
            if (std::string(name) == "us") {
                EXPECT_EQ(deadKeys, 0);
            } else { // dead keys and composed characters
                EXPECT_GT(deadKeys, 0);
                EXPECT_GT(composed, 10);
            }
        }
    }
}

// 4. Known keys of the three layouts, as a person reads them off the keycaps.
TEST(KbdDevice, KnownKeys)
{
    struct Stroke {
        uint8_t scan;
        uint16_t word;
    };
    struct Case {
        const char *layout;
        int page;
        std::vector<Stroke> keys;
        uint8_t ch;
    };
    // clang-format off
  const Case cases[] = {
      {"us", 850, {{16, 0}}, 'q'},            {"us", 850, {{3, 1}}, '@'},
      {"us", 850, {{30, 0x0404}}, 0x01},      {"de", 850, {{21, 0}}, 'z'},
      {"de", 850, {{16, 0x0808}}, '@'},       {"de", 850, {{26, 0}}, 0x81},       // ü
      {"de", 850, {{13, 0}, {18, 0}}, 0x82},  {"de", 850, {{41, 0}, {18, 0}}, 0x88},  // é ê
      {"de", 850, {{18, 0x0808}}, 0},         {"de", 1252, {{18, 0x0808}}, 0x80},  // €
      {"fr", 850, {{16, 0}}, 'a'},            {"fr", 850, {{11, 0x0808}}, '@'},
      {"fr", 850, {{26, 0}, {18, 0}}, 0x88},  {"fr", 850, {{26, 1}, {22, 0}}, 0x81},  // ê ü
      {"fr", 1252, {{18, 0x0808}}, 0x80},     {"fr", 850, {{3, 0}}, 0x82},        // é key
      {"de", 850, {{13, 0}, {13, 0}}, 0xEF},  // dead acute twice: the accent
      {"de", 850, {{13, 0}, {42, 0}, {18, 0}}, 0x82},  // a modifier between: still é
  };
    // clang-format on
    for (const auto &c : cases) {
        Kit s(c.layout, c.page);
        ASSERT_TRUE(s.layout && s.cp);
        Translator t(*s.layout, *s.cp);
        uint16_t complete = 0;
        uint8_t ch = 0;
        for (const auto &k : c.keys)
            ch = TranslateOnce(t, k.scan, k.word, complete);
        EXPECT_NE(complete, 0) << c.layout << " scan " << int(c.keys.back().scan);
        EXPECT_EQ(ch, c.ch) << c.layout << " " << c.page << " scan " << int(c.keys.back().scan);
    }
}

// 5. WM_CHAR: key sequences as data, with the flags the windowing system reports.
TEST(WmChar, Sequences)
{
    struct Ev {
        uint8_t scan;
        bool up;
        uint16_t flags;
        uint16_t ch;
        uint16_t vk;
    };
    struct Case {
        const char *layout;
        int page;
        std::vector<Ev> evs;
    };
    constexpr uint16_t S = KC_SCANCODE, C = KC_CHAR, V = KC_VIRTUALKEY, U = KC_KEYUP,
                       L = KC_LONEKEY, T = KC_TOGGLE;
    const Case cases[] = {
        // Shift+h, i: the Shift press has no KC_SHIFT, the keys under it do.
        {"us",
         850,
         {{42, false, S | V | T, 0, VK_SHIFT},
          {35, false, S | C | KC_SHIFT | T, 'H', 0},
          {35, true, S | C | KC_SHIFT | U | L | T, 'H', 0},
          {42, true, S | V | KC_SHIFT | U | T, 0, VK_SHIFT},
          {23, false, S | C | T, 'i', 0},
          {23, true, S | C | U | L | T, 'i', 0},
          {23, false, S | C, 'i', 0}}},
        // Enter, Tab, F4, keypad Enter.
        {"us",
         850,
         {{28, false, S | C | V | T, 13, VK_NEWLINE},
          {15, false, S | C | V | T, 9, VK_TAB},
          {62, false, S | V | T, 0, VK_F4},
          {90, false, S | C | V | T, 13, VK_ENTER}}},
        // de: dead acute, e -> é; dead acute, q -> q invalid; AltGr+q -> @; AltGr+e -> € not in 850.
        {"de",
         850,
         {{13, false, S | C | KC_DEADKEY | T, 0xEF, 0},
          {13, true, S | C | KC_DEADKEY | U | L | T, 0xEF, 0},
          {18, false, S | C | KC_COMPOSITE | T, 0x82, 0},
          {18, true, S | C | KC_COMPOSITE | U | L | T, 0x82, 0},
          {13, false, S | C | KC_DEADKEY, 0xEF, 0},
          {16, false, S | C | KC_INVALIDCOMP | T, 'q', 0},
          {16, true, S | C | KC_INVALIDCOMP | U | L | T, 'q', 0},
          {94, false, S | V | T, 0, VK_ALTGRAF},
          {16, false, S | C | KC_ALT, '@', 0},
          {18, false, S | KC_INVALIDCHAR | KC_ALT, 0, 0}}},
        // fr in 1252: AltGr+e -> €, dead circumflex + e -> ê.
        {"fr",
         1252,
         {{94, false, S | V | T, 0, VK_ALTGRAF},
          {18, false, S | C | KC_ALT | T, 0x80, 0},
          {94, true, S | V | U | KC_ALT | T, 0, VK_ALTGRAF},
          {18, true, S | C | U | L | T, 0x80, 0},
          {26, false, S | C | KC_DEADKEY | T, '^', 0},
          {18, false, S | C | KC_COMPOSITE, 0xEA, 0}}},
    };
    for (const auto &c : cases) {
        Kit s(c.layout, c.page);
        ASSERT_TRUE(s.layout && s.cp);
        Keyboard kb(*s.layout, *s.cp);
        int i = 0;
        for (const auto &e : c.evs) {
            CharMsg m;
            ASSERT_TRUE(kb.Key(e.scan, e.up, 0, m));
            EXPECT_EQ(m.flags, e.flags)
                << c.layout << " event " << i << " scan " << int(e.scan) << std::hex << " got 0x"
                << m.flags << " want 0x" << e.flags;
            EXPECT_EQ(m.ch, e.ch) << c.layout << " event " << i;
            EXPECT_EQ(m.vk, e.vk) << c.layout << " event " << i;
            EXPECT_EQ(m.scan, e.scan);
            EXPECT_EQ(m.repeat, 1);
            ++i;
        }
    }
}

// 6. Unknown scan codes change nothing; a modifier given by a played record counts as held.
TEST(WmChar, UnknownScanAndHeldModifiers)
{
    Kit s("us", 850);
    ASSERT_TRUE(s.layout && s.cp);
    Keyboard kb(*s.layout, *s.cp);
    CharMsg m;
    for (uint8_t scan : {0, 84, 85, 89, 106, 120, 128, 255})
        EXPECT_FALSE(kb.Key(scan, false, 0, m)) << int(scan);
    ASSERT_TRUE(kb.Key(30, false, KC_SHIFT, m));
    EXPECT_EQ(m.ch, 'A');
    EXPECT_TRUE(m.flags & KC_SHIFT);
    EXPECT_EQ(kb.ShiftWord(), 0);
    ASSERT_TRUE(kb.Key(58, false, 0, m)); // Caps Lock on
    ASSERT_TRUE(kb.Key(58, true, 0, m));
    ASSERT_TRUE(kb.Key(30, false, 0, m));
    EXPECT_EQ(m.ch, 'A');
    EXPECT_EQ(kb.ShiftWord() & kCapsLockOn, kCapsLockOn);
}
