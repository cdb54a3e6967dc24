/*
 * rules.h: the server's command table. One row per command number (0 to 76) says which handler
 * group serves it, whether it runs without a current window, whether it leaves the window
 * snapshot alone, whether it skips the wait-pointer wait, and which button styles its searches
 * accept. The command loop reads these rows; numbers outside the table have no handler and get
 * the loop's defaults (window check, snapshot rebuild, wait, any style).
 */
#ifndef KIRV_RULES_H
#define KIRV_RULES_H

#include <stdint.h>

#include "candidate.h"

/* Handler groups: one handler function per group. */
enum CmdGroup {
    GRP_NONE = 0,       /* no handler: reply 25 */
    GRP_SELECT,         /* start a program, select and query windows */
    GRP_TIMING,         /* time-out and response time */
    GRP_BUTTONS,        /* buttons and static texts */
    GRP_ENTRY,          /* entry fields and multi-line edits */
    GRP_LIST,           /* list boxes and combo boxes */
    GRP_SPIN,           /* spin buttons */
    GRP_CONTAINER,      /* containers and notebooks */
    GRP_MENU,           /* menus */
    GRP_KEYBOARD,       /* key playback */
    GRP_POINTER,        /* mouse and pointer placement */
    GRP_IMAGE,          /* window image and file transfer */
    GRP_DESKTOP,        /* clipboard and desktop lock */
    GRP_COUNT
};

/* Row flags. */
#define CF_EXEMPT    0x01   /* runs without a valid current window */
#define CF_KEEPSNAP  0x02   /* does not rebuild the window snapshot */
#define CF_NOWAIT    0x04   /* skips the wait-pointer wait */

/* Button kinds of the style filter. */
enum CmdButtons { BTN_ANY = 0, BTN_PUSH, BTN_CHECK, BTN_RADIO };

struct CmdRule {
    uint16_t number;        /* must equal the row index */
    const char *name;
    uint8_t group;          /* CmdGroup */
    uint8_t flags;          /* CF_ bits */
    uint8_t buttons;        /* CmdButtons */
};

#define CMD_COUNT 77

/* The row of a command number, or null for numbers without one (77 and up). */
const CmdRule *CmdRuleOf(uint32_t number);

/* Flags of a command number; 0 for numbers without a row. */
uint8_t CmdFlags(uint32_t number);

/* Handler group of a command number; GRP_NONE for numbers without a row. */
uint8_t CmdGroupOf(uint32_t number);

/* The style filter of a command number (any style for numbers without a row). */
void CmdStyleFilter(uint32_t number, StyleFilter *f);

/* The filter that accepts every style. */
void StyleFilterAny(StyleFilter *f);

#endif
