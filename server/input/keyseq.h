/*
 * keyseq.h: the pure pieces of keyboard simulation. The character table (which key, in which
 * shift state, types each character of the code page, dead-key pairs included) built from a
 * translation source; the keystroke generator that turns a text into WM_CHAR key presses and
 * releases with Shift, Alt and Ctrl pressed and released around the characters that need them;
 * and the record sequence of the KEYBOARD command (named key, text, text for the desktop's own
 * process), written into an array of playback records. Nothing here calls the platform.
 */
#ifndef KIRV_KEYSEQ_H
#define KIRV_KEYSEQ_H

#include <stddef.h>
#include <stdint.h>

#include "playarea.h"

#define KEY_WM_CHAR    0x007A
#define KEY_TEXT_LIMIT 80 /* counted messages of a text */

/* Key flags of WM_CHAR. */
#define KEYF_CHAR       0x0001
#define KEYF_VIRTUALKEY 0x0002
#define KEYF_SCANCODE   0x0004
#define KEYF_SHIFT      0x0008
#define KEYF_CTRL       0x0010
#define KEYF_ALT        0x0020
#define KEYF_KEYUP      0x0040
#define KEYF_LONEKEY    0x0100
#define KEYF_DEADKEY    0x0200
#define KEYF_COMPOSITE  0x0400
#define KEYF_TOGGLE     0x1000
#define KEYF_MODIFIERS  (KEYF_SHIFT | KEYF_CTRL | KEYF_ALT)

struct CharKeyEntry {
    uint8_t ch;         /* equal to its index */
    uint32_t composite; /* 1: a dead key followed by a second key */
    uint8_t scan1;      /* 0: no keystroke known */
    uint16_t flags1;    /* key flags of the shift state of the first (or only) keystroke */
    uint8_t scan2;      /* second keystroke of a dead-key character */
    uint16_t flags2;
};

/* A translation source: translates scan code scan in the shift-state word state. Returns 1
 * when the keystroke completed a character (*ch holds it; 0 means none), 0 when it is a dead
 * key that waits for a second keystroke. A translation of scan code 0 drops a pending dead key. */
typedef int (*KeyTranslateFn)(void *ctx, uint8_t scan, uint16_t state, uint8_t *ch);

/* Fills table (256 entries) from the source: 127 scan codes in the four shift states Normal,
 * Shift, Alt, Ctrl, and for every dead key the search of its second keystroke. The first plain
 * keystroke found for a character wins; a plain keystroke replaces a dead-key pair. */
void BuildCharKeyTable(CharKeyEntry *table, KeyTranslateFn xlate, void *ctx);

/* The generator's state: one per text being typed. */
struct KeyGen {
    uint16_t held;         /* modifiers pressed and not yet released (KEYF_MODIFIERS) */
    uint16_t keyDownSent;  /* 1 between the key down and the key up of the current keystroke */
    uint16_t secondStroke; /* 1 while on the second keystroke of a dead-key character */
    uint16_t position;     /* index of the current character */
    uint8_t ch, scan;      /* the current keystroke */
    uint16_t flags;        /* its required key flags */
};

/* Writes the next WM_CHAR of text (len bytes) into rec (message and parameters; the caller
 * sets the time), or message 0 when the text and all releases are done. restart 1 starts the
 * text over. */
void NextKeystroke(const CharKeyEntry *table, KeyGen *g, const char *text, size_t len,
                   PlayRecord *rec, int restart);

/* The clock that stamps each record as it is completed. */
typedef uint32_t (*KeyClockFn)(void);

/* The records of KEYBOARD with arguments key (a key name or a text) and mods (letters A, C, S)
 * into recs (PLAY_RECORDS of them), the end record included; the result is the number of
 * records written, the end record counted. desktopProcess: the current window belongs to the
 * process that owns the desktop. table is needed only for a text in another process. */
int KeyboardSequence(const CharKeyEntry *table, const char *key, const char *mods,
                     int desktopProcess, PlayRecord *recs, KeyClockFn clock);

/* The row of the named key key (exact comparison), or -1 when key names no key. */
int KeyNameRow(const char *key);

/* The modifier flags of the letters A, C and S (either case) in text; other characters are
 * ignored. */
uint16_t ModifierLetters(const char *text);

#endif
