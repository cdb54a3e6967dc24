/*
 * commands.cpp: CommandTable, one row per command; the row number is the command number.
 * The row comments give the number so that a misplaced row stands out; a test checks that the
 * table's rows and the CommandNumber values agree.
 */
#include "commands.h"

#include <string.h>

const CommandEntry CommandTable[COMMAND_COUNT] = {
    /*          name                            min max kind */
    /*  0 */ { "START_PROGRAM",                      1, 5, RESULT_NONE },
    /*  1 */ { "SELECT_WINDOW",                      1, 3, RESULT_NONE },
    /*  2 */ { "SELECT_DIALOGWINDOW",                1, 2, RESULT_NONE },
    /*  3 */ { "TEXT_QUERY_TEXT",                    2, 2, RESULT_VALUE },
    /*  4 */ { "TEXT_HOW_MANY",                      1, 1, RESULT_VALUE },
    /*  5 */ { "SET_FOCUS",                          0, 0, RESULT_NONE },
    /*  6 */ { "PUSHBUTTON_CLICK",                   1, 2, RESULT_NONE },
    /*  7 */ { "QUERY_TITLE",                        1, 1, RESULT_VALUE },
    /*  8 */ { "PUSHBUTTON_QUERY_ALL",               1, 1, RESULT_LIST },
    /*  9 */ { "ENTRYFIELD_QUERY_TEXT",              2, 2, RESULT_VALUE },
    /* 10 */ { "ENTRYFIELD_SET_TEXT",                2, 2, RESULT_NONE },
    /* 11 */ { "ENTRYFIELD_HOW_MANY",                1, 1, RESULT_VALUE },
    /* 12 */ { "MLE_QUERY_TEXT",                     2, 2, RESULT_VALUE },
    /* 13 */ { "MLE_SET_TEXT",                       2, 2, RESULT_NONE },
    /* 14 */ { "MLE_HOW_MANY",                       1, 1, RESULT_VALUE },
    /* 15 */ { "MENU_QUERY_ALL",                     1, 6, RESULT_LIST },
    /* 16 */ { "MENU_SELECT",                        1, 5, RESULT_NONE },
    /* 17 */ { "LISTBOX_QUERY_COUNT",                2, 2, RESULT_VALUE },
    /* 18 */ { "LISTBOX_QUERY_TEXT",                 3, 3, RESULT_VALUE },
    /* 19 */ { "LISTBOX_SELECTITEM",                 2, 2, RESULT_NONE },
    /* 20 */ { "LISTBOX_DESELECTITEM",               2, 2, RESULT_NONE },
    /* 21 */ { "LISTBOX_HOW_MANY",                   1, 1, RESULT_VALUE },
    /* 22 */ { "KEYBOARD",                           1, 2, RESULT_NONE },
    /* 23 */ { "CHECKBOX_QUERY_ALL",                 1, 1, RESULT_LIST },
    /* 24 */ { "CHECKBOX_QUERY_STATE",               2, 2, RESULT_LIST },
    /* 25 */ { "CHECKBOX_CLICK",                     1, 2, RESULT_NONE },
    /* 26 */ { "CONTAINER_QUERY_COUNT",              2, 2, RESULT_VALUE },
    /* 27 */ { "RADIOBUTTON_QUERY_ALL",              1, 1, RESULT_LIST },
    /* 28 */ { "RADIOBUTTON_QUERY_STATE",            2, 2, RESULT_LIST },
    /* 29 */ { "RADIOBUTTON_CLICK",                  1, 2, RESULT_NONE },
    /* 30 */ { "SPINBUTTON_HOW_MANY",                1, 1, RESULT_VALUE },
    /* 31 */ { "SPINBUTTON_QUERY_TEXT",              2, 2, RESULT_VALUE },
    /* 32 */ { "SPINBUTTON_SPINUP",                  1, 1, RESULT_NONE },
    /* 33 */ { "SPINBUTTON_SPINDOWN",                1, 1, RESULT_NONE },
    /* 34 */ { "SPINBUTTON_QUERY_LIMITS",            2, 2, RESULT_LIST },
    /* 35 */ { "COMBOBOX_QUERY_ALL_TEXT",            2, 2, RESULT_LIST },
    /* 36 */ { "COMBOBOX_QUERY_TEXT",                2, 2, RESULT_VALUE },
    /* 37 */ { "COMBOBOX_SELECTITEM",                2, 2, RESULT_NONE },
    /* 38 */ { "COMBOBOX_SET_TEXT",                  2, 2, RESULT_NONE },
    /* 39 */ { "\x9A\x9B\x91" "HBUTTON_SETPOINTER",  1, 1, RESULT_NONE },
    /* 40 */ { "\x9A\x9B\x91" "IOBUTTON_SETPOINTER", 1, 1, RESULT_NONE },
    /* 41 */ { "\x9A\x9B\x91" "CKBOX_SETPOINTER",    1, 1, RESULT_NONE },
    /* 42 */ { "POPUPMENU_QUERY_ALL",                1, 6, RESULT_LIST },
    /* 43 */ { "POPUPMENU_SELECT",                   1, 5, RESULT_NONE },
    /* 44 */ { "NOTEBOOK_PUSHTAB",                   2, 2, RESULT_NONE },
    /* 45 */ { "CONTAINER_SELECTITEM",               2, 2, RESULT_NONE },
    /* 46 */ { "QUERY_WINDOW_HANDLE",                1, 1, RESULT_VALUE },
    /* 47 */ { "SELECT_WINDOW_BY_HANDLE",            1, 1, RESULT_NONE },
    /* 48 */ { "ENTRYFIELD_SET_FOCUS",               1, 1, RESULT_NONE },
    /* 49 */ { "SET_TIMEOUT",                        1, 1, RESULT_NONE },
    /* 50 */ { "SYSMENU_QUERY_ALL",                  1, 4, RESULT_LIST },
    /* 51 */ { "SYSMENU_SELECT",                     1, 3, RESULT_NONE },
    /* 52 */ { "TITLEBAR_SET_POINTER",               0, 0, RESULT_NONE },
    /* 53 */ { "MENU_QUERY_STATE",                   1, 5, RESULT_LIST },
    /* 54 */ { "POPUPMENU_QUERY_STATE",              1, 4, RESULT_LIST },
    /* 55 */ { "SYSMENU_QUERY_STATE",                1, 4, RESULT_LIST },
    /* 56 */ { "\x9A\x9B\x91" "SE_BUTTON1_DCLICK",   0, 0, RESULT_NONE },
    /* 57 */ { "QUERY_PREV_RESPONSETIME",            1, 1, RESULT_VALUE },
    /* 58 */ { "CONTAINER_DESELECTITEM",             2, 2, RESULT_NONE },
    /* 59 */ { "FRAME_SET_POINTER",                  1, 5, RESULT_NONE },
    /* 60 */ { "CONTAINER_SET_POINTER",              2, 2, RESULT_NONE },
    /* 61 */ { "MOUSE",                              2, 3, RESULT_NONE },
    /* 62 */ { "CLASS_SET_POINTER",                  1, 6, RESULT_NONE },
    /* 63 */ { "NOTEBOOK_QUERY_TABS",                1, 2, RESULT_LIST },
    /* 64 */ { "SELECT_SUBWINDOW",                   1, 3, RESULT_NONE },
    /* 65 */ { "QUERY_ALL_CONTROLS",                 1, 1, RESULT_LIST },
    /* 66 */ { "SAVE_IMAGE",                         1, 1, RESULT_BULK },
    /* 67 */ { "GET_FILE",                           2, 2, RESULT_BULK },
    /* 68 */ { "QUERY_CLIPBOARD_TEXT",               1, 1, RESULT_LIST },
    /* 69 */ { "SET_CLIPBOARD_TEXT",                 1, 1, RESULT_NONE },
    /* 70 */ { "DESKTOP_LOCK",                       0, 0, RESULT_NONE },
    /* 71 */ { "DESKTOP_UNLOCK",                     1, 1, RESULT_NONE },
    /* 72 */ { "SELECT_NEW_WINDOW",                  0, 2, RESULT_NONE },
    /* 73 */ { "\x9A\x9B\x91" "_MEMU",               1, 2, RESULT_LIST },
    /* 74 */ { "IS_MINIMIZED",                       1, 1, RESULT_VALUE },
    /* 75 */ { "SET_WINDOW_POS",                     5, 5, RESULT_NONE },
    /* 76 */ { "QUERY_WINDOW_POS",                   1, 1, RESULT_LIST },
};

int CommandLookup(const char *name)
{
    if (name == NULL)
        return -1;
    for (int i = 0; i < COMMAND_COUNT; i++)
        if (strcmp(CommandTable[i].name, name) == 0)
            return i;
    return -1;
}
