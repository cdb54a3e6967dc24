/*
 * rules.cpp: the command table of the server (see rules.h). The row number is the command
 * number of the request header; a test checks that every row sits at its own number and that
 * the flag sets have their intended members.
 */
#include "rules.h"

#include <stddef.h>

#define E CF_EXEMPT
#define K CF_KEEPSNAP
#define W CF_NOWAIT

static const CmdRule aCmdRules[CMD_COUNT] = {
    /*  no  name                          group          flags  buttons */
    {   0, "START_PROGRAM",              GRP_SELECT,    E,     BTN_ANY   },
    {   1, "SELECT_WINDOW",              GRP_SELECT,    E,     BTN_ANY   },
    {   2, "SELECT_DIALOGWINDOW",        GRP_SELECT,    0,     BTN_ANY   },
    {   3, "TEXT_QUERY_TEXT",            GRP_BUTTONS,   K,     BTN_ANY   },
    {   4, "TEXT_HOW_MANY",              GRP_BUTTONS,   K,     BTN_ANY   },
    {   5, "SET_FOCUS",                  GRP_SELECT,    K,     BTN_ANY   },
    {   6, "PUSHBUTTON_CLICK",           GRP_BUTTONS,   0,     BTN_PUSH  },
    {   7, "QUERY_TITLE",                GRP_SELECT,    K,     BTN_ANY   },
    {   8, "PUSHBUTTON_QUERY_ALL",       GRP_BUTTONS,   K,     BTN_PUSH  },
    {   9, "ENTRYFIELD_QUERY_TEXT",      GRP_ENTRY,     K,     BTN_ANY   },
    {  10, "ENTRYFIELD_SET_TEXT",        GRP_ENTRY,     0,     BTN_ANY   },
    {  11, "ENTRYFIELD_HOW_MANY",        GRP_ENTRY,     K,     BTN_ANY   },
    {  12, "MLE_QUERY_TEXT",             GRP_ENTRY,     K,     BTN_ANY   },
    {  13, "MLE_SET_TEXT",               GRP_ENTRY,     0,     BTN_ANY   },
    {  14, "MLE_HOW_MANY",               GRP_ENTRY,     K,     BTN_ANY   },
    {  15, "MENU_QUERY_ALL",             GRP_MENU,      K,     BTN_ANY   },
    {  16, "MENU_SELECT",                GRP_MENU,      0,     BTN_ANY   },
    {  17, "LISTBOX_QUERY_COUNT",        GRP_LIST,      K,     BTN_ANY   },
    {  18, "LISTBOX_QUERY_TEXT",         GRP_LIST,      K,     BTN_ANY   },
    {  19, "LISTBOX_SELECTITEM",         GRP_LIST,      0,     BTN_ANY   },
    {  20, "LISTBOX_DESELECTITEM",       GRP_LIST,      0,     BTN_ANY   },
    {  21, "LISTBOX_HOW_MANY",           GRP_LIST,      K,     BTN_ANY   },
    {  22, "KEYBOARD",                   GRP_KEYBOARD,  0,     BTN_ANY   },
    {  23, "CHECKBOX_QUERY_ALL",         GRP_BUTTONS,   K,     BTN_CHECK },
    {  24, "CHECKBOX_QUERY_STATE",       GRP_BUTTONS,   K,     BTN_CHECK },
    {  25, "CHECKBOX_CLICK",             GRP_BUTTONS,   0,     BTN_CHECK },
    {  26, "CONTAINER_QUERY_COUNT",      GRP_CONTAINER, K,     BTN_ANY   },
    {  27, "RADIOBUTTON_QUERY_ALL",      GRP_BUTTONS,   K,     BTN_RADIO },
    {  28, "RADIOBUTTON_QUERY_STATE",    GRP_BUTTONS,   K,     BTN_RADIO },
    {  29, "RADIOBUTTON_CLICK",          GRP_BUTTONS,   0,     BTN_RADIO },
    {  30, "SPINBUTTON_HOW_MANY",        GRP_SPIN,      K,     BTN_ANY   },
    {  31, "SPINBUTTON_QUERY_TEXT",      GRP_SPIN,      K,     BTN_ANY   },
    {  32, "SPINBUTTON_SPINUP",          GRP_SPIN,      0,     BTN_ANY   },
    {  33, "SPINBUTTON_SPINDOWN",        GRP_SPIN,      0,     BTN_ANY   },
    {  34, "SPINBUTTON_QUERY_LIMITS",    GRP_SPIN,      K,     BTN_ANY   },
    {  35, "COMBOBOX_QUERY_ALL_TEXT",    GRP_LIST,      K,     BTN_ANY   },
    {  36, "COMBOBOX_QUERY_TEXT",        GRP_LIST,      K,     BTN_ANY   },
    {  37, "COMBOBOX_SELECTITEM",        GRP_LIST,      0,     BTN_ANY   },
    {  38, "COMBOBOX_SET_TEXT",          GRP_LIST,      0,     BTN_ANY   },
    {  39, "PUSHBUTTON_SETPOINTER",      GRP_POINTER,   0,     BTN_PUSH  },
    {  40, "RADIOBUTTON_SETPOINTER",     GRP_POINTER,   0,     BTN_RADIO },
    {  41, "CHECKBOX_SETPOINTER",        GRP_POINTER,   0,     BTN_CHECK },
    {  42, "POPUPMENU_QUERY_ALL",        GRP_MENU,      K,     BTN_ANY   },
    {  43, "POPUPMENU_SELECT",           GRP_MENU,      0,     BTN_ANY   },
    {  44, "NOTEBOOK_PUSHTAB",           GRP_CONTAINER, 0,     BTN_ANY   },
    {  45, "CONTAINER_SELECTITEM",       GRP_CONTAINER, 0,     BTN_ANY   },
    {  46, "QUERY_WINDOW_HANDLE",        GRP_SELECT,    K,     BTN_ANY   },
    {  47, "SELECT_WINDOW_BY_HANDLE",    GRP_SELECT,    E,     BTN_ANY   },
    {  48, "ENTRYFIELD_SET_FOCUS",       GRP_ENTRY,     0,     BTN_ANY   },
    {  49, "SET_TIMEOUT",                GRP_TIMING,    E,     BTN_ANY   },
    {  50, "SYSMENU_QUERY_ALL",          GRP_MENU,      K,     BTN_ANY   },
    {  51, "SYSMENU_SELECT",             GRP_MENU,      0,     BTN_ANY   },
    {  52, "TITLEBAR_SET_POINTER",       GRP_POINTER,   0,     BTN_ANY   },
    {  53, "MENU_QUERY_STATE",           GRP_MENU,      K,     BTN_ANY   },
    {  54, "POPUPMENU_QUERY_STATE",      GRP_MENU,      K,     BTN_ANY   },
    {  55, "SYSMENU_QUERY_STATE",        GRP_MENU,      K,     BTN_ANY   },
    {  56, "MOUSE_BUTTON1_DCLICK",       GRP_NONE,      0,     BTN_ANY   }, /* never served */
    {  57, "QUERY_PREV_RESPONSETIME",    GRP_TIMING,    0,     BTN_ANY   },
    {  58, "CONTAINER_DESELECTITEM",     GRP_CONTAINER, 0,     BTN_ANY   },
    {  59, "FRAME_SET_POINTER",          GRP_POINTER,   W,     BTN_ANY   }, /* runs under the wait pointer */
    {  60, "CONTAINER_SET_POINTER",      GRP_CONTAINER, 0,     BTN_ANY   },
    {  61, "MOUSE",                      GRP_POINTER,   K,     BTN_ANY   },
    {  62, "CLASS_SET_POINTER",          GRP_POINTER,   0,     BTN_ANY   },
    {  63, "NOTEBOOK_QUERY_TABS",        GRP_CONTAINER, 0,     BTN_ANY   },
    {  64, "SELECT_SUBWINDOW",           GRP_SELECT,    0,     BTN_ANY   },
    {  65, "QUERY_ALL_CONTROLS",         GRP_SELECT,    0,     BTN_ANY   },
    {  66, "SAVE_IMAGE",                 GRP_IMAGE,     0,     BTN_ANY   },
    {  67, "GET_FILE",                   GRP_IMAGE,     E,     BTN_ANY   },
    {  68, "QUERY_CLIPBOARD_TEXT",       GRP_DESKTOP,   E,     BTN_ANY   },
    {  69, "SET_CLIPBOARD_TEXT",         GRP_DESKTOP,   E,     BTN_ANY   },
    {  70, "DESKTOP_LOCK",               GRP_DESKTOP,   E,     BTN_ANY   },
    {  71, "DESKTOP_UNLOCK",             GRP_DESKTOP,   E,     BTN_ANY   },
    {  72, "SELECT_NEW_WINDOW",          GRP_SELECT,    E | K, BTN_ANY   }, /* compares with the last snapshot */
    {  73, "UNUSED_73",                  GRP_NONE,      0,     BTN_ANY   }, /* never served */
    {  74, "IS_MINIMIZED",               GRP_SELECT,    0,     BTN_ANY   },
    {  75, "SET_WINDOW_POS",             GRP_SELECT,    0,     BTN_ANY   },
    {  76, "QUERY_WINDOW_POS",           GRP_SELECT,    0,     BTN_ANY   },
};

#undef E
#undef K
#undef W

const CmdRule *CmdRuleOf(uint32_t number)
{
    if (number >= CMD_COUNT)
        return nullptr;
    return &aCmdRules[number];
}

uint8_t CmdFlags(uint32_t number)
{
    const CmdRule *r = CmdRuleOf(number);
    return r != nullptr ? r->flags : 0;
}

uint8_t CmdGroupOf(uint32_t number)
{
    const CmdRule *r = CmdRuleOf(number);
    return r != nullptr ? r->group : (uint8_t)GRP_NONE;
}

void StyleFilterAny(StyleFilter *f)
{
    f->count = 1;
    f->styles[0] = -1;
    f->styles[1] = -1;
    f->styles[2] = -1;
}

/* Button styles of each kind: BS_PUSHBUTTON; BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE;
 * BS_RADIOBUTTON, BS_AUTORADIOBUTTON. BS_AUTO3STATE and BS_USERBUTTON are in no kind. */
void CmdStyleFilter(uint32_t number, StyleFilter *f)
{
    const CmdRule *r = CmdRuleOf(number);
    StyleFilterAny(f);
    if (r == nullptr)
        return;
    switch (r->buttons) {
    case BTN_PUSH:
        f->count = 1;
        f->styles[0] = 0;
        break;
    case BTN_CHECK:
        f->count = 3;
        f->styles[0] = 1;
        f->styles[1] = 2;
        f->styles[2] = 5;
        break;
    case BTN_RADIO:
        f->count = 2;
        f->styles[0] = 3;
        f->styles[1] = 4;
        break;
    default:
        break;
    }
}
