/*
 * keyseq.cpp: the character table, the keystroke generator and the record sequences of the
 * KEYBOARD command (see keyseq.h). A text is typed key by key: for each character the modifier
 * keys its shift state needs are pressed (one record each, Shift before Alt before Ctrl), those
 * it does not need released first, then the key goes down and up; a dead-key character is two
 * such keystrokes. The command's own modifier letters are pressed before the text and released
 * after it. A text that does not fit is cut at a character boundary, where the generator's held
 * modifier is released as well, so that no key and no modifier stays down after the command.
 */
#include "keyseq.h"

#include <string.h>

/* One row per named key, searched in this order; exact comparison of the whole argument. */
struct KeyName {
    const char *name;
    uint16_t vk;
    uint8_t ch;
    uint8_t scan;
};
// clang-format off
static const KeyName aKeyName[] = {
    {"SPACE",     16, 32,  57},
    {"TAB",        6,  0,  15},
    {"BACKTAB",    7,  0,   0},
    {"BACKSPACE",  5,  8,  14},
    {"NEWLINE",    8,  0,  28},
    {"ESC",       15,  0,   1},
    {"ENTER",     30, 13,  90},   /* the keypad's Enter, not NEWLINE's key */
    {"INSERT",    26,  0, 104},
    {"DELETE",    27,  0, 105},
    {"HOME",      20,  0,  96},
    {"END",       19,  0, 101},
    {"PAGEUP",    17,  0,  98},
    {"PAGEDOWN",  18,  0, 103},
    {"UP",        22,  0,  97},
    {"DOWN",      24,  0, 102},
    {"LEFT",      21,  0,  99},
    {"RIGHT",     23,  0, 100},
    {"SCRLOCK",   28,  0,  70},
    {"NUMLOCK",   29,  0,  69},
    {"PRINTSCRN", 25,  0,  93},
    {"CAPSLOCK",  14,  0,  58},
    {"F1",        32,  0,  59},
    {"F2",        33,  0,  60},
    {"F3",        34,  0,  61},
    {"F4",        35,  0,  62},
    {"F5",        36,  0,  63},
    {"F6",        37,  0,  64},
    {"F7",        38,  0,  65},
    {"F8",        39,  0,  66},
    {"F9",        40,  0,  67},
    {"F10",       41,  0,  68},
    {"F11",       42,  0,  87},
    {"F12",       43,  0,  88},
};
// clang-format on
static_assert(sizeof aKeyName / sizeof aKeyName[0] == 33, "33 key names");

/* The shift states of the table, in the order they are tried. */
struct ShiftState {
    uint16_t word;  /* handed to the translation */
    uint16_t flags; /* what the state stands for in WM_CHAR */
};
// clang-format off
static const ShiftState aShiftState[] = {
    {0x0000, 0},            /* Normal */
    {0x0001, KEYF_SHIFT},   /* Shift: right Shift down */
    {0x0808, KEYF_ALT},     /* Alt: an Alt key and right Alt down, Alt Graph */
    {0x0404, KEYF_CTRL},    /* Ctrl: a Ctrl key and right Ctrl down */
};
// clang-format on
#define SHIFT_STATES       4
#define DEAD_SECOND_STATES 3 /* the second key of a dead key: Normal, Shift, Alt */

/* The modifier keys the generator presses, in their priority. */
struct ModKey {
    uint16_t flag;
    uint8_t scan;
    uint16_t vk;
};
// clang-format off
static const ModKey aModKey[] = {
    {KEYF_SHIFT, 42, 9},    /* Shift */
    {KEYF_ALT,   94, 11},   /* the right Alt key */
    {KEYF_CTRL,  29, 10},   /* Ctrl */
};
// clang-format on

/* The command's own presses around a text, in this order. */
static const struct {
    uint16_t flag;
    uint16_t pressFlags;
    uint8_t scan;
} aTextMod[] = {
    {KEYF_ALT, KEYF_TOGGLE | KEYF_ALT | KEYF_SCANCODE, 56},
    {KEYF_CTRL, KEYF_TOGGLE | KEYF_CTRL | KEYF_SCANCODE, 29},
    {KEYF_SHIFT, KEYF_TOGGLE | KEYF_SHIFT | KEYF_SCANCODE, 42},
};

void BuildCharKeyTable(CharKeyEntry *table, KeyTranslateFn xlate, void *ctx)
{
    memset(table, 0, 256 * sizeof *table);
    for (int c = 0; c < 256; c++)
        table[c].ch = (uint8_t)c;
    for (int s = 1; s <= 127; s++) {
        for (int i = 0; i < SHIFT_STATES; i++) {
            uint8_t c = 0;
            if (xlate(ctx, (uint8_t)s, aShiftState[i].word, &c)) {
                CharKeyEntry *e = &table[c];
                if (c != 0 && (e->scan1 == 0 || e->composite)) {
                    e->scan1 = (uint8_t)s;
                    e->flags1 = aShiftState[i].flags;
                    e->scan2 = 0;
                    e->flags2 = 0;
                    e->composite = 0;
                }
                continue;
            }
            /* s is a dead key in state i: find the keys that complete it. */
            int first = 1;
            for (int t = 1; t <= 127; t++) {
                for (int j = 0; j < DEAD_SECOND_STATES; j++) {
                    uint8_t dummy = 0;
                    if (!first)
                        xlate(ctx, (uint8_t)s, aShiftState[i].word, &dummy);
                    first = 0;
                    uint8_t c2 = 0;
                    if (xlate(ctx, (uint8_t)t, aShiftState[j].word, &c2)) {
                        CharKeyEntry *e = &table[c2];
                        if (c2 != 0 && e->scan1 == 0) {
                            e->scan1 = (uint8_t)s;
                            e->flags1 = aShiftState[i].flags;
                            e->scan2 = (uint8_t)t;
                            e->flags2 = aShiftState[j].flags;
                            e->composite = 1;
                        }
                    } else {
                        xlate(ctx, 0, aShiftState[j].word, &dummy);
                    }
                }
            }
        }
    }
}

static void SetRecord(PlayRecord *rec, uint16_t flags, uint8_t scan, uint32_t mp2)
{
    rec->msg = KEY_WM_CHAR;
    rec->mp1 = (uint32_t)flags | (1u << 16) | ((uint32_t)scan << 24);
    rec->mp2 = mp2;
}

void NextKeystroke(const CharKeyEntry *table, KeyGen *g, const char *text, size_t len,
                   PlayRecord *rec, int restart)
{
    if (restart) {
        g->held = 0;
        g->keyDownSent = 0;
        g->secondStroke = 0;
        g->position = 0;
    }
    rec->msg = KEY_WM_CHAR;
    const CharKeyEntry *e = nullptr;
    int composite = 0;
    if (g->position >= len) {
        if (g->held == 0) {
            rec->msg = 0;
            rec->mp1 = 0;
            rec->mp2 = 0;
            return;
        }
        g->ch = 0;
        g->scan = 0;
        g->flags = 0;
    } else {
        g->ch = (uint8_t)text[g->position];
        e = &table[g->ch];
        composite = e->composite != 0;
        if (composite && g->secondStroke) {
            g->scan = e->scan2;
            g->flags = (uint16_t)(e->flags2 | KEYF_COMPOSITE);
        } else {
            g->scan = e->scan1;
            g->flags = (uint16_t)(e->flags1 | (composite ? KEYF_DEADKEY : 0));
        }
    }
    const ModKey *mod = nullptr;
    uint16_t flags = 0;
    uint16_t release = (uint16_t)(g->held & ~g->flags);
    uint16_t need = (uint16_t)(g->flags & KEYF_MODIFIERS);
    if (release != 0) {
        for (const ModKey &m : aModKey)
            if (release & m.flag) {
                mod = &m;
                break;
            }
        flags = (uint16_t)(g->held | KEYF_KEYUP);
        g->held = (uint16_t)(g->held & ~mod->flag);
    } else if (need == g->held) {
        uint16_t kf = (uint16_t)(g->flags | KEYF_SCANCODE);
        if (!g->keyDownSent) {
            g->keyDownSent = 1;
        } else {
            kf = (uint16_t)(kf | KEYF_KEYUP);
            g->keyDownSent = 0;
            if (composite && !g->secondStroke) {
                g->secondStroke = 1;
            } else {
                g->position++;
                g->secondStroke = 0;
            }
        }
        SetRecord(rec, kf, g->scan, (uint32_t)g->scan * 256u + g->ch);
        return;
    } else {
        uint16_t press = (uint16_t)(need & ~g->held);
        for (const ModKey &m : aModKey)
            if (press & m.flag) {
                mod = &m;
                break;
            }
        flags = g->held;
        g->held = (uint16_t)(g->held | mod->flag);
    }
    SetRecord(rec, (uint16_t)(flags | KEYF_VIRTUALKEY | KEYF_SCANCODE), mod->scan,
              (uint32_t)mod->vk << 16);
}

uint16_t ModifierLetters(const char *text)
{
    uint16_t m = 0;
    for (const char *p = text; *p; p++) {
        switch (*p) {
        case 'a':
        case 'A':
            m |= KEYF_ALT;
            break;
        case 'c':
        case 'C':
            m |= KEYF_CTRL;
            break;
        case 's':
        case 'S':
            m |= KEYF_SHIFT;
            break;
        default:
            break;
        }
    }
    return m;
}

static int HeldCount(uint16_t held)
{
    return ((held & KEYF_SHIFT) != 0) + ((held & KEYF_ALT) != 0) + ((held & KEYF_CTRL) != 0);
}

/* The text path for a window of another process: presses, the generator's messages up to the
 * limit, releases, end. The limit counts the presses and the generator's messages (80). The
 * generator's messages are taken up to the last character boundary at which the closing records
 * (the generator's own releases, the command's releases and the end record) still fit into the
 * array; the text is cut there. */
static int TypeText(const CharKeyEntry *table, const char *text, uint16_t m, PlayRecord *recs,
                    KeyClockFn clock)
{
    int idx = 0;
    int n = 0;
    int presses = 0;
    for (const auto &tm : aTextMod)
        if (m & tm.flag) {
            SetRecord(&recs[idx], tm.pressFlags, tm.scan, 0);
            recs[idx++].time = clock();
            n++;
            presses++;
        }
    size_t len = strlen(text);
    KeyGen g;
    memset(&g, 0, sizeof g);
    KeyGen safe = g;
    int safeIdx = idx;
    int cut = 0;
    NextKeystroke(table, &g, text, len, &recs[idx], 1);
    while (recs[idx].msg != 0) {
        if (n >= KEY_TEXT_LIMIT || idx + presses + 1 >= PLAY_RECORDS) {
            cut = 1;
            break;
        }
        n++;
        recs[idx].mp1 |= m;
        recs[idx].time = clock();
        idx++;
        if (!g.keyDownSent && !g.secondStroke &&
            idx + HeldCount(g.held) + presses + 1 <= PLAY_RECORDS) {
            safe = g;
            safeIdx = idx;
        }
        NextKeystroke(table, &g, text, len, &recs[idx], 0);
    }
    if (cut) {
        /* Back to the last boundary that leaves room; the text ends there, and the generator
         * releases what it holds. */
        g = safe;
        idx = safeIdx;
        len = g.position;
        NextKeystroke(table, &g, text, len, &recs[idx], 0);
        while (recs[idx].msg != 0) {
            recs[idx].mp1 |= m;
            recs[idx].time = clock();
            idx++;
            NextKeystroke(table, &g, text, len, &recs[idx], 0);
        }
    }
    for (const auto &tm : aTextMod)
        if (m & tm.flag) {
            SetRecord(&recs[idx], (uint16_t)(tm.pressFlags | KEYF_KEYUP), tm.scan, 0);
            recs[idx++].time = clock();
        }
    return idx;
}

int KeyNameRow(const char *key)
{
    for (size_t i = 0; i < sizeof aKeyName / sizeof aKeyName[0]; i++)
        if (strcmp(aKeyName[i].name, key) == 0)
            return (int)i;
    return -1;
}

int KeyboardSequence(const CharKeyEntry *table, const char *key, const char *mods,
                     int desktopProcess, PlayRecord *recs, KeyClockFn clock)
{
    uint16_t m = ModifierLetters(mods);
    int r = KeyNameRow(key);
    const KeyName *row = r >= 0 ? &aKeyName[r] : nullptr;
    int idx = 0;
    if (row != nullptr) {
        m |= KEYF_VIRTUALKEY;
        if (row->ch != 0)
            m |= KEYF_CHAR;
        uint32_t mp2 = (uint32_t)row->vk << 16 | row->ch;
        if (!desktopProcess) {
            SetRecord(&recs[idx], (uint16_t)(m | KEYF_SCANCODE), row->scan, mp2);
            recs[idx++].time = clock();
        }
        SetRecord(&recs[idx], (uint16_t)(m | KEYF_SCANCODE | KEYF_KEYUP | KEYF_LONEKEY), row->scan,
                  mp2);
        recs[idx++].time = clock();
    } else if (desktopProcess) {
        size_t len = strlen(key);
        if (len > KEY_TEXT_LIMIT)
            len = KEY_TEXT_LIMIT;
        for (size_t i = 0; i < len; i++) {
            SetRecord(&recs[idx], (uint16_t)(m | KEYF_CHAR), 0, (uint8_t)key[i]);
            recs[idx++].time = clock();
        }
    } else {
        idx = TypeText(table, key, m, recs, clock);
    }
    recs[idx].msg = 0;
    recs[idx].mp1 = 0;
    recs[idx].mp2 = 0;
    recs[idx].time = clock();
    return idx + 1;
}
