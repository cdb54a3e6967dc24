/*
 * entry.cpp: the commands for entry fields ("#6") and multi-line edits ("#10"): read the text
 * of the n-th field, replace it, count the fields, give the n-th entry field the focus. Reading,
 * writing and counting are one procedure each, run with the command's class; reading is the
 * procedure of TEXT_QUERY_TEXT (buttons.cpp).
 */
#include <string.h>

#include "argnum.h"
#include "search.h"

#define RC_NOT_ENABLED   6 /* the command's own failure: the field is disabled */
#define TEXT_NOT_ENABLED "The field is not enabled."

/* ENTRYFIELD_SET_TEXT, MLE_SET_TEXT: slot 1 the number, slot 2 the new text (at most 255
 * characters), copied into the shared buffer and set as the whole text. A disabled field is
 * refused with code 6 and keeps its text; what the field does with the text (an entry field
 * cuts it to its limit) is not looked at. */
static void SetText(Server *sv, const char *cls)
{
    Candidate *c = NumberedControl(sv, cls, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    if (!WinIsWindowEnabled(c->window)) {
        ProtoSendReply(sv->session, RC_NOT_ENABLED, TEXT_NOT_ENABLED);
        return;
    }
    memcpy(sv->shared, Arg(sv, 2), ARG_SLOT_SIZE);
    WinSetWindowText(c->window, sv->shared);
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

/* ENTRYFIELD_SET_FOCUS: the n-th entry field gets the focus; no enabled check. */
static void SetFocus(Server *sv)
{
    Candidate *c = NumberedControl(sv, WC_ENTRYFIELD, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    WinSetFocus(HWND_DESKTOP, c->window);
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

void HandleEntry(Server *sv, uint32_t cmd)
{
    switch (cmd) {
    case CMD_ENTRYFIELD_QUERY_TEXT:
        QueryControlText(sv, WC_ENTRYFIELD);
        break;
    case CMD_MLE_QUERY_TEXT:
        QueryControlText(sv, WC_MLE);
        break;
    case CMD_ENTRYFIELD_SET_TEXT:
        SetText(sv, WC_ENTRYFIELD);
        break;
    case CMD_MLE_SET_TEXT:
        SetText(sv, WC_MLE);
        break;
    case CMD_ENTRYFIELD_HOW_MANY:
        CountReply(sv, WC_ENTRYFIELD, &sv->ws.filter, sv->ws.current);
        break;
    case CMD_MLE_HOW_MANY:
        CountReply(sv, WC_MLE, &sv->ws.filter, sv->ws.current);
        break;
    case CMD_ENTRYFIELD_SET_FOCUS:
        SetFocus(sv);
        break;
    default:
        ProtoSendReply(sv->session, RC_UNKNOWN_COMMAND, nullptr);
        break;
    }
}
