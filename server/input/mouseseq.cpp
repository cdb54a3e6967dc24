/*
 * mouseseq.cpp: the record sequences of MOUSE and the arithmetic of the pointer commands (see
 * mouseseq.h). A click is a down and an up record per button at the pointer position; a double
 * click adds a second down, stamped the double-click delay later, and its up, so that the hook
 * plays two clicks well inside the double-click time. Ctrl and Alt, pressed for the letters C and
 * A before the buttons, are released by a sequence of their own after every action.
 */
#include "mouseseq.h"

#include <string.h>

/* Down and up messages of buttons 1 to 3. */
static const struct {
    uint32_t down, up;
} aButtonMsg[3] = {
    {0x0071, 0x0072},
    {0x0074, 0x0075},
    {0x0077, 0x0078},
};

/* The modifier key records, in the order they are pressed. */
static const struct {
    uint16_t flag;
    uint16_t vk;
} aMouseMod[] = {
    {KEYF_CTRL, 10},
    {KEYF_ALT, 11},
};

/* The keyword positions: which part of a side each gives. */
enum { AT_ZERO, AT_HALF, AT_LAST };
static const struct {
    const char *kw;
    uint8_t x, y;
} aFramePos[] = {
    {"R", AT_LAST, AT_HALF},  {"L", AT_ZERO, AT_HALF},  {"T", AT_HALF, AT_LAST},
    {"B", AT_HALF, AT_ZERO},  {"TR", AT_LAST, AT_LAST}, {"RT", AT_LAST, AT_LAST},
    {"TL", AT_ZERO, AT_LAST}, {"LT", AT_ZERO, AT_LAST}, {"BR", AT_LAST, AT_ZERO},
    {"RB", AT_LAST, AT_ZERO}, {"BL", AT_ZERO, AT_ZERO}, {"LB", AT_ZERO, AT_ZERO},
};

static void Put(PlayRecord *rec, uint32_t msg, uint32_t mp1, uint32_t mp2, uint32_t time)
{
    rec->msg = msg;
    rec->mp1 = mp1;
    rec->mp2 = mp2;
    rec->time = time;
}

static void ReadButtons(const char *arg2, int sel[3])
{
    sel[0] = sel[1] = sel[2] = 0;
    for (const char *p = arg2; *p; p++)
        if (*p >= '1' && *p <= '3')
            sel[*p - '1'] = 1;
}

int MouseSequence(const char *action, const char *arg2, int32_t x, int32_t y, uint32_t dblclkTime,
                  int down[3], PlayRecord *recs, int *count, KeyClockFn clock)
{
    int idx = 0;
    uint16_t m = ModifierLetters(arg2);
    for (const auto &mm : aMouseMod)
        if (m & mm.flag)
            Put(&recs[idx++], KEY_WM_CHAR, (uint32_t)(m | KEYF_VIRTUALKEY) | (1u << 16),
                (uint32_t)mm.vk << 16, clock());
    uint32_t at = ((uint32_t)x & 0xFFFF) | ((uint32_t)y << 16);
    int up = strcmp(action, "UP") == 0;
    int dn = strcmp(action, "DOWN") == 0;
    int click = strcmp(action, "CLICK") == 0;
    int dclick = strcmp(action, "DCLICK") == 0;
    *count = 0;
    if (!up && !dn && !click && !dclick)
        return MOUSE_INVALID;
    if (!up) {
        ReadButtons(arg2, down);
        if (!down[0] && !down[1] && !down[2])
            return MOUSE_INVALID;
        for (int b = 0; b < 3; b++)
            if (down[b])
                Put(&recs[idx++], aButtonMsg[b].down, at, 0, clock());
    }
    if (up || click || dclick)
        for (int b = 0; b < 3; b++)
            if (down[b])
                Put(&recs[idx++], aButtonMsg[b].up, at, 0, clock());
    if (dclick) {
        uint32_t d = dblclkTime * 10u / 22u;
        for (int b = 0; b < 3; b++)
            if (down[b]) {
                Put(&recs[idx++], aButtonMsg[b].down, at, 0, clock() + d);
                Put(&recs[idx++], aButtonMsg[b].up, at, 0, clock());
            }
    }
    Put(&recs[idx++], 0, 0, 0, clock());
    *count = idx;
    return 0;
}

int MouseReleaseSequence(const char *arg2, PlayRecord *recs, KeyClockFn clock)
{
    uint16_t m = ModifierLetters(arg2);
    if ((m & (KEYF_CTRL | KEYF_ALT)) == 0)
        return 0;
    int idx = 0;
    for (int i = (int)(sizeof aMouseMod / sizeof aMouseMod[0]) - 1; i >= 0; i--)
        if (m & aMouseMod[i].flag)
            Put(&recs[idx++], KEY_WM_CHAR,
                (uint32_t)(m | KEYF_VIRTUALKEY | KEYF_KEYUP) | (1u << 16),
                (uint32_t)aMouseMod[i].vk << 16, clock());
    Put(&recs[idx++], 0, 0, 0, clock());
    return idx;
}

int32_t GridOffset(int32_t k, int32_t n, int32_t s, int zeroMiddle)
{
    int16_t k16 = (int16_t)k;
    if (n < 2)
        n = 1;
    if (k16 > 0)
        return (s / n) * (2 * k16 - 1) / 2;
    if (k16 < 0)
        return (s / n) * (2 * k16 + 1) / 2;
    return zeroMiddle ? s / 2 : 0;
}

static int32_t Part(uint8_t at, int32_t side)
{
    switch (at) {
    case AT_HALF:
        return side / 2;
    case AT_LAST:
        return side - 1;
    default:
        return 0;
    }
}

int FrameKeywordOffset(const char *kw, int32_t cx, int32_t cy, int32_t *dx, int32_t *dy)
{
    for (const auto &p : aFramePos)
        if (strcmp(p.kw, kw) == 0) {
            *dx = Part(p.x, cx);
            *dy = Part(p.y, cy);
            return 1;
        }
    return 0;
}
