/*
 * buttons.cpp: the commands for push buttons, check boxes, radio buttons and static texts:
 * click a button named by its title, list the buttons of one kind with their texts and their
 * enabled state, report the check and enabled state of one check box or radio button, read the
 * text of the n-th static control and count the static controls. The kind of button is the
 * style filter that the command loop set for the command.
 */
#include <stdio.h>
#include <string.h>

#include "argnum.h"
#include "search.h"

#define DISABLED_MARK    "  *DISABLED*"
#define CONTROL_TEXT_MAX SHARED_TEXT_SIZE /* control texts are read up to 999 characters */

/* PUSHBUTTON_CLICK, CHECKBOX_CLICK, RADIOBUTTON_CLICK: slot 1 the title, slot 2 the number
 * (empty means 1). The click is posted; only the push-button click stamps the response time. */
static void ClickButton(Server *sv, uint32_t cmd)
{
    uint16_t n = Arg(sv, 2)[0] != 0 ? (uint16_t)ArgNumber(Arg(sv, 2)) : 1;
    Candidate *c = NumberedControl(sv, WC_BUTTON, Arg(sv, 1), n);
    if (c == nullptr)
        return;
    WinPostMsg(c->window, BM_CLICK, MPFROMSHORT(TRUE), MPVOID);
    if (cmd == CMD_PUSHBUTTON_CLICK)
        sv->ws.rtStart = WinGetCurrentTime(sv->hab);
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

/* PUSHBUTTON_QUERY_ALL, CHECKBOX_QUERY_ALL, RADIOBUTTON_QUERY_ALL. */
static void ListButtons(Server *sv)
{
    WindowSearch(sv, WC_BUTTON, &sv->ws.filter, sv->ws.current, nullptr, &sv->ws.cands, 0);
    ProtoSendReply(sv->session, RC_OK, nullptr);
    ProtoSendCount(sv->session, CandCount(&sv->ws.cands));
    for (Candidate *c = sv->ws.cands.head; c != nullptr; c = c->next) {
        sv->reply[0] = 0;
        WinQueryWindowText(c->window, NAME_LIMIT, sv->reply);
        sv->reply[NAME_LIMIT - 1] = 0;
        if (!WinIsWindowEnabled(c->window))
            strcat(sv->reply, DISABLED_MARK);
        ProtoSendValue(sv->session, sv->reply);
    }
}

/* CHECKBOX_QUERY_STATE, RADIOBUTTON_QUERY_STATE: the first button with the title. */
static void ButtonState(Server *sv)
{
    WindowSearch(sv, WC_BUTTON, &sv->ws.filter, sv->ws.current, Arg(sv, 1), &sv->ws.cands, 0);
    Candidate *c = CandPick(&sv->ws.cands, 1);
    if (c == nullptr) {
        ProtoSendReply(sv->session, RC_NOT_FOUND, nullptr);
        return;
    }
    ProtoSendReply(sv->session, RC_OK, nullptr);
    ProtoSendCount(sv->session, 2);
    MRESULT check = WinSendMsg(c->window, BM_QUERYCHECK, MPVOID, MPVOID);
    ProtoSendValue(sv->session, LONGFROMMR(check) != 0 ? "CHECKED" : "UNCHECKED");
    ProtoSendValue(sv->session, WinIsWindowEnabled(c->window) ? "ENABLED" : "DISABLED");
}

/* TEXT_QUERY_TEXT, ENTRYFIELD_QUERY_TEXT, MLE_QUERY_TEXT: the text of the n-th control of the
 * class, read through the shared buffer (up to 999 characters). */
void QueryControlText(Server *sv, const char *cls)
{
    Candidate *c = NumberedControl(sv, cls, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    ProtoSendReply(sv->session, RC_OK, nullptr);
    memset(sv->shared, 0, SHARED_TEXT_SIZE);
    WinQueryWindowText(c->window, CONTROL_TEXT_MAX, sv->shared);
    sv->shared[SHARED_TEXT_SIZE - 1] = 0;
    ProtoSendValue(sv->session, sv->shared);
}

void HandleButtons(Server *sv, uint32_t cmd)
{
    switch (cmd) {
    case CMD_TEXT_QUERY_TEXT:
        QueryControlText(sv, WC_STATIC);
        break;
    case CMD_TEXT_HOW_MANY:
        CountReply(sv, WC_STATIC, &sv->ws.filter, sv->ws.current);
        break;
    case CMD_PUSHBUTTON_CLICK:
    case CMD_CHECKBOX_CLICK:
    case CMD_RADIOBUTTON_CLICK:
        ClickButton(sv, cmd);
        break;
    case CMD_PUSHBUTTON_QUERY_ALL:
    case CMD_CHECKBOX_QUERY_ALL:
    case CMD_RADIOBUTTON_QUERY_ALL:
        ListButtons(sv);
        break;
    case CMD_CHECKBOX_QUERY_STATE:
    case CMD_RADIOBUTTON_QUERY_STATE:
        ButtonState(sv);
        break;
    default:
        ProtoSendReply(sv->session, RC_UNKNOWN_COMMAND, nullptr);
        break;
    }
}
