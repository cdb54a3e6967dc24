/*
 * commands.h: the commands of the protocol. CommandTable holds the rows of commands.def: its row
 * number is the command number of the request header, its bounds are the accepted numbers of
 * script arguments, and its result kind tells what follows a reply code of 0. For result kinds
 * other than RESULT_NONE the last script argument names the result variable, stem or local file
 * and is not sent, so the argument count on the wire is one less than the script's. The same
 * rows carry what the server's command loop needs: handler group, loop flags, button styles.
 *
 * Rows 39, 40, 41, 56 and 73 have names that begin with the bytes 0x9A 0x9B 0x91, so no script
 * can call them by an ordinary name; the server answers 56 and 73 as unknown commands.
 */
#ifndef KIRV_COMMANDS_H
#define KIRV_COMMANDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What follows a successful reply. */
enum ResultKind {
    RESULT_NONE = 0,  /* nothing */
    RESULT_VALUE = 1, /* one value, into a variable */
    RESULT_LIST = 2,  /* a list, into a stem */
    RESULT_BULK = 3   /* bulk data ended by the EndMarker, into a local file */
};

/* Handler groups of the server: one handler function per group (server/core/loop.cpp). */
enum CmdGroup {
    GRP_NONE = 0,  /* no handler: reply 25 */
    GRP_SELECT,    /* start a program, select and query windows */
    GRP_TIMING,    /* time-out and response time */
    GRP_BUTTONS,   /* buttons and static texts */
    GRP_ENTRY,     /* entry fields and multi-line edits */
    GRP_LIST,      /* list boxes and combo boxes */
    GRP_SPIN,      /* spin buttons */
    GRP_CONTAINER, /* containers and notebooks */
    GRP_MENU,      /* menus */
    GRP_KEYBOARD,  /* key playback */
    GRP_POINTER,   /* mouse and pointer placement */
    GRP_IMAGE,     /* window image and file transfer */
    GRP_DESKTOP,   /* clipboard and desktop lock */
    GRP_COUNT
};

/* Flags of the server's command loop. */
#define CF_EXEMPT   0x01 /* runs without a valid current window */
#define CF_KEEPSNAP 0x02 /* does not rebuild the window snapshot */
#define CF_NOWAIT   0x04 /* skips the wait-pointer wait */

/* Button kinds of the style filter. */
enum CmdButtons { BTN_ANY = 0, BTN_PUSH, BTN_CHECK, BTN_RADIO };

/* Command numbers (rows of CommandTable), from commands.def. */
enum CommandNumber {
#define KIRV_COMMAND(number, id, name, min, max, kind, group, flags, buttons) CMD_##id = number,
#include "commands.def"
#undef KIRV_COMMAND
    COMMAND_COUNT
};

/* One row of CommandTable. */
typedef struct CommandEntry {
    uint16_t number;  /* the command number, equal to the row index */
    const char *name; /* the function name a script calls (exact comparison) */
    uint16_t minArgs; /* fewest script arguments */
    uint16_t maxArgs; /* most script arguments, the result name included */
    uint32_t kind;    /* ResultKind */
    uint8_t group;    /* CmdGroup */
    uint8_t flags;    /* CF_ bits */
    uint8_t buttons;  /* CmdButtons */
} CommandEntry;

extern const CommandEntry CommandTable[COMMAND_COUNT];

/* The number of the row whose name equals name exactly, or -1 when no row has it. */
int CommandLookup(const char *name);

/* The row of a command number, or nullptr for numbers without one (COMMAND_COUNT and up). */
const CommandEntry *CommandOf(uint32_t number);

/* The number of arguments a call of cmd with argc script arguments sends: argc less the result
 * name for commands with a result. -1 when argc is outside the row's bounds. */
int CommandWireArgs(const CommandEntry *cmd, uint32_t argc);

#ifdef __cplusplus
}
#endif

#endif
