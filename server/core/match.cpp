/*
 * match.cpp: the wildcard match (compile the pattern into elements, then match with
 * backtracking) and the option compare. See match.h for the rules.
 */
#include "match.h"

#include <string.h>

enum ElementKind { EL_START, EL_STAR, EL_QRUN, EL_LITERAL, EL_END };

struct Element {
    unsigned char kind;
    unsigned char ch; /* literal character */
    int max;          /* question-mark run: most characters it may take */
    int taken;        /* question-mark run: characters taken now, -1 when fresh */
    int entry;        /* text position at which the element was entered */
    int found;        /* star: position where its last search stopped */
};

static unsigned char UpperAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? (unsigned char)(c - 'a' + 'A') : c;
}

/* Compiles pattern into el; returns the number of elements, or 0 when the store is too small. */
static int CompilePattern(const char *pattern, Element *el, int room)
{
    const unsigned char *p = (const unsigned char *)pattern;
    int n = 0;
    memset(el, 0, sizeof(Element) * (size_t)room);
    el[n++].kind = EL_START;
    while (*p != 0) {
        if (n >= room - 1)
            return 0;
        if (*p == '\\') {
            p++;
            if (*p == 0)
                break;
            el[n].kind = EL_LITERAL;
            el[n++].ch = *p++;
        } else if (*p == '*') {
            el[n++].kind = EL_STAR;
            while (*p == '*' || *p == '?')
                p++;
        } else if (*p == '?') {
            const unsigned char *run = p;
            while (*run == '?')
                run++;
            if (*run == '*') {
                el[n++].kind = EL_STAR;
                p = run;
                while (*p == '*' || *p == '?')
                    p++;
            } else {
                el[n].kind = EL_QRUN;
                el[n].max = (int)(run - p);
                el[n++].taken = -1;
                p = run;
            }
        } else {
            el[n].kind = EL_LITERAL;
            el[n++].ch = *p++;
        }
    }
    if (n >= room)
        return 0;
    el[n++].kind = EL_END;
    return n;
}

/* First position from 'from' on where text has exactly ch, or -1. */
static int FindExact(const unsigned char *text, int len, int from, unsigned char ch)
{
    for (int i = from; i < len; i++)
        if (text[i] == ch)
            return i;
    return -1;
}

int WildcardMatch(const char *pattern, const char *text)
{
    Element el[MATCH_MAX_ELEMENTS];
    if (CompilePattern(pattern, el, MATCH_MAX_ELEMENTS) == 0)
        return 0;
    const unsigned char *t = (const unsigned char *)text;
    int len = (int)strlen(text);
    int i = 1;
    int pos = 0;
    for (;;) {
        Element *e = &el[i];
        int forward = 1;
        switch (e->kind) {
        case EL_LITERAL:
            e->entry = pos;
            if (pos < len && UpperAscii(t[pos]) == UpperAscii(e->ch)) {
                pos++;
                i++;
            } else {
                forward = 0;
            }
            break;
        case EL_QRUN:
            e->entry = pos;
            e->taken = 0;
            i++;
            break;
        case EL_STAR: {
            e->entry = pos;
            if (el[i + 1].kind == EL_END)
                return 1;
            int at = FindExact(t, len, pos, el[i + 1].ch);
            if (at < 0)
                return 0;
            e->found = at;
            pos = at;
            i++;
            break;
        }
        case EL_END:
            if (pos == len)
                return 1;
            forward = 0;
            break;
        default:
            return 0;
        }
        if (forward)
            continue;
        /* Backtrack to the nearest earlier star or question-mark run that can move on. */
        int j = i - 1;
        for (;;) {
            Element *b = &el[j];
            if (b->kind == EL_START)
                return 0;
            if (b->kind == EL_QRUN) {
                if (b->taken < b->max && b->entry + b->taken < len) {
                    b->taken++;
                    pos = b->entry + b->taken;
                    i = j + 1;
                    break;
                }
                b->taken = -1;
                pos = b->entry;
            } else if (b->kind == EL_STAR) {
                int at = FindExact(t, len, b->found + 1, el[j + 1].ch);
                if (at < 0)
                    return 0;
                b->found = at;
                pos = at;
                i = j + 1;
                break;
            } else {
                pos = b->entry;
            }
            j--;
        }
    }
}

/* Copies src into dst (room CMP_BUFFER) with the clean-ups of options; returns the new options
 * (the prefix bit flipped for every "~" dropped when flip is set). */
static uint16_t CleanText(char *dst, const char *src, uint16_t options, int flip)
{
    size_t n = strlen(src);
    if (n > CMP_BUFFER - 1)
        n = CMP_BUFFER - 1;
    const char *s = src;
    const char *e = src + n;
    if (options & CMP_TRIM_LEADING)
        while (s < e && *s == ' ')
            s++;
    if (options & CMP_TRIM_TRAILING)
        while (e > s && e[-1] == ' ')
            e--;
    uint16_t out = options;
    char *d = dst;
    for (; s < e; s++) {
        if ((options & CMP_DROP_MNEMONIC) && *s == '~') {
            if (flip)
                out ^= CMP_PREFIX;
            continue;
        }
        *d++ = *s;
    }
    *d = 0;
    return out;
}

int OptionCompare(const char *a, const char *b, uint16_t options)
{
    char wa[CMP_BUFFER];
    char wb[CMP_BUFFER];
    uint16_t opts = CleanText(wa, a, options, 1);
    CleanText(wb, b, options, 0);
    if (opts & CMP_PREFIX)
        return strncmp(wb, wa, strlen(wa)) == 0;
    return strcmp(wa, wb) == 0;
}
