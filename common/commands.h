/*
 * commands.h: the commands of the protocol. CommandTable is the one list of commands: its row
 * number is the command number of the request header, its bounds are the accepted numbers of
 * script arguments, and its result kind tells what follows a reply code of 0. For result kinds
 * other than RESULT_NONE the last script argument names the result variable, stem or local file
 * and is not sent, so the argument count on the wire is one less than the script's.
 *
 * Rows 39, 40, 41, 56 and 73 have names that begin with the bytes 0x9A 0x9B 0x91, so no script
 * can call them by an ordinary name; the server answers them as unknown commands.
 */
#ifndef KIRV_COMMANDS_H
#define KIRV_COMMANDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* What follows a successful reply. */
enum ResultKind {
    RESULT_NONE  = 0,   /* nothing */
    RESULT_VALUE = 1,   /* one value, into a variable */
    RESULT_LIST  = 2,   /* a list, into a stem */
    RESULT_BULK  = 3    /* bulk data ended by the EndMarker, into a local file */
};

/* Command numbers (rows of CommandTable). */
enum CommandNumber {
    CMD_START_PROGRAM              = 0,
    CMD_SELECT_WINDOW              = 1,
    CMD_SELECT_DIALOGWINDOW        = 2,
    CMD_TEXT_QUERY_TEXT            = 3,
    CMD_TEXT_HOW_MANY              = 4,
    CMD_SET_FOCUS                  = 5,
    CMD_PUSHBUTTON_CLICK           = 6,
    CMD_QUERY_TITLE                = 7,
    CMD_PUSHBUTTON_QUERY_ALL       = 8,
    CMD_ENTRYFIELD_QUERY_TEXT      = 9,
    CMD_ENTRYFIELD_SET_TEXT        = 10,
    CMD_ENTRYFIELD_HOW_MANY        = 11,
    CMD_MLE_QUERY_TEXT             = 12,
    CMD_MLE_SET_TEXT               = 13,
    CMD_MLE_HOW_MANY               = 14,
    CMD_MENU_QUERY_ALL             = 15,
    CMD_MENU_SELECT                = 16,
    CMD_LISTBOX_QUERY_COUNT        = 17,
    CMD_LISTBOX_QUERY_TEXT         = 18,
    CMD_LISTBOX_SELECTITEM         = 19,
    CMD_LISTBOX_DESELECTITEM       = 20,
    CMD_LISTBOX_HOW_MANY           = 21,
    CMD_KEYBOARD                   = 22,
    CMD_CHECKBOX_QUERY_ALL         = 23,
    CMD_CHECKBOX_QUERY_STATE       = 24,
    CMD_CHECKBOX_CLICK             = 25,
    CMD_CONTAINER_QUERY_COUNT      = 26,
    CMD_RADIOBUTTON_QUERY_ALL      = 27,
    CMD_RADIOBUTTON_QUERY_STATE    = 28,
    CMD_RADIOBUTTON_CLICK          = 29,
    CMD_SPINBUTTON_HOW_MANY        = 30,
    CMD_SPINBUTTON_QUERY_TEXT      = 31,
    CMD_SPINBUTTON_SPINUP          = 32,
    CMD_SPINBUTTON_SPINDOWN        = 33,
    CMD_SPINBUTTON_QUERY_LIMITS    = 34,
    CMD_COMBOBOX_QUERY_ALL_TEXT    = 35,
    CMD_COMBOBOX_QUERY_TEXT        = 36,
    CMD_COMBOBOX_SELECTITEM        = 37,
    CMD_COMBOBOX_SET_TEXT          = 38,
    CMD_MASKED_HBUTTON_SETPOINTER  = 39,
    CMD_MASKED_IOBUTTON_SETPOINTER = 40,
    CMD_MASKED_CKBOX_SETPOINTER    = 41,
    CMD_POPUPMENU_QUERY_ALL        = 42,
    CMD_POPUPMENU_SELECT           = 43,
    CMD_NOTEBOOK_PUSHTAB           = 44,
    CMD_CONTAINER_SELECTITEM       = 45,
    CMD_QUERY_WINDOW_HANDLE        = 46,
    CMD_SELECT_WINDOW_BY_HANDLE    = 47,
    CMD_ENTRYFIELD_SET_FOCUS       = 48,
    CMD_SET_TIMEOUT                = 49,
    CMD_SYSMENU_QUERY_ALL          = 50,
    CMD_SYSMENU_SELECT             = 51,
    CMD_TITLEBAR_SET_POINTER       = 52,
    CMD_MENU_QUERY_STATE           = 53,
    CMD_POPUPMENU_QUERY_STATE      = 54,
    CMD_SYSMENU_QUERY_STATE        = 55,
    CMD_MASKED_SE_BUTTON1_DCLICK   = 56,
    CMD_QUERY_PREV_RESPONSETIME    = 57,
    CMD_CONTAINER_DESELECTITEM     = 58,
    CMD_FRAME_SET_POINTER          = 59,
    CMD_CONTAINER_SET_POINTER      = 60,
    CMD_MOUSE                      = 61,
    CMD_CLASS_SET_POINTER          = 62,
    CMD_NOTEBOOK_QUERY_TABS        = 63,
    CMD_SELECT_SUBWINDOW           = 64,
    CMD_QUERY_ALL_CONTROLS         = 65,
    CMD_SAVE_IMAGE                 = 66,
    CMD_GET_FILE                   = 67,
    CMD_QUERY_CLIPBOARD_TEXT       = 68,
    CMD_SET_CLIPBOARD_TEXT         = 69,
    CMD_DESKTOP_LOCK               = 70,
    CMD_DESKTOP_UNLOCK             = 71,
    CMD_SELECT_NEW_WINDOW          = 72,
    CMD_MASKED_MEMU                = 73,
    CMD_IS_MINIMIZED               = 74,
    CMD_SET_WINDOW_POS             = 75,
    CMD_QUERY_WINDOW_POS           = 76,
    COMMAND_COUNT                  = 77
};

/* One row of CommandTable. */
typedef struct CommandEntry {
    const char *name;     /* the function name a script calls (exact comparison) */
    uint16_t    minArgs;  /* fewest script arguments */
    uint16_t    maxArgs;  /* most script arguments, the result name included */
    uint32_t    kind;     /* ResultKind */
} CommandEntry;

extern const CommandEntry CommandTable[COMMAND_COUNT];

/* The number of the row whose name equals name exactly, or -1 when no row has it. */
int CommandLookup(const char *name);

#ifdef __cplusplus
}
#endif

#endif
