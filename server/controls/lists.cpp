/*
 * lists.cpp: the commands for list boxes ("#7") and combo boxes ("#2"): count a list box's
 * items, read one item, select or deselect an item by index, count the list boxes; list every
 * item of a combo box, read the text it shows, select an item by index or by the beginning of
 * its text. Every message is sent to a control of another program; item texts come back through
 * the shared buffer. Item indexes are 16-bit and go to the control as they are (from 0).
 */
#include <stdio.h>
#include <string.h>

#include "argnum.h"
#include "match.h"
#include "search.h"

#define RC_OUT_OF_RANGE   6
#define TEXT_OUT_OF_RANGE "Selection failed. Probably item number is out of range."
#define TEXT_NOT_MULTIPLE "The listbox is not multiple selection."
#define TEXT_NO_MATCH     "The text does not match one of the items."
#define ITEM_TEXT_MAX     999 /* the longest item text asked for */

static uint16_t ItemIndex(const Server *sv)
{
    return (uint16_t)ArgNumber(Arg(sv, 2));
}

static int16_t Low16(MRESULT r)
{
    return (int16_t)SHORT1FROMMR(r);
}

/* Reads item index of control hwnd into the shared buffer: its length as the control reports
 * it, capped at 999 (a negative error value passes unchanged), is asked for. The buffer size
 * the message carries counts the terminating zero, so it is the length plus one: the whole
 * text (up to 999 characters) arrives. Returns what LM_QUERYITEMTEXT answers, the characters
 * copied; a control that copies nothing (gone, or an index out of range) leaves the buffer
 * empty rather than holding the text read before. */
static int16_t ReadItem(Server *sv, HWND hwnd, uint16_t index)
{
    int16_t len = Low16(WinSendMsg(hwnd, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(index), MPVOID));
    if (len >= ITEM_TEXT_MAX)
        len = ITEM_TEXT_MAX;
    int16_t size = (int16_t)(len + 1);
    sv->shared[0] = 0; /* a control that copies nothing leaves an empty text */
    MRESULT r = WinSendMsg(hwnd, LM_QUERYITEMTEXT, MPFROM2SHORT(index, size), MPFROMP(sv->shared));
    sv->shared[SHARED_TEXT_SIZE - 1] = 0;
    return Low16(r);
}

/* Sends a signed 16-bit number as the value. */
static void SendShort(Server *sv, int16_t n)
{
    snprintf(sv->reply, sizeof sv->reply, "%d", (int)n);
    ProtoSendValue(sv->session, sv->reply);
}

/* LISTBOX_QUERY_COUNT */
static void ListCount(Server *sv)
{
    Candidate *c = NumberedControl(sv, WC_LISTBOX, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    int16_t n = Low16(WinSendMsg(c->window, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    ProtoSendReply(sv->session, RC_OK, nullptr);
    SendShort(sv, n);
}

/* LISTBOX_QUERY_TEXT: nothing copied (an index out of range, an empty item) is code 6. */
static void ListText(Server *sv)
{
    Candidate *c = NumberedControl(sv, WC_LISTBOX, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    if (ReadItem(sv, c->window, ItemIndex(sv)) == 0) {
        ProtoSendReply(sv->session, RC_OUT_OF_RANGE, TEXT_OUT_OF_RANGE);
        return;
    }
    ReplyValue(sv, sv->shared);
}

/* LISTBOX_SELECTITEM, LISTBOX_DESELECTITEM: deselecting needs LS_MULTIPLESEL; on success the
 * reply goes first, then the list box gets the focus. */
static void ListSelect(Server *sv, int select)
{
    Candidate *c = NumberedControl(sv, WC_LISTBOX, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    if (!select && (WinQueryWindowULong(c->window, QWL_STYLE) & LS_MULTIPLESEL) == 0) {
        ProtoSendReply(sv->session, RC_FAILED, TEXT_NOT_MULTIPLE);
        return;
    }
    MRESULT r = WinSendMsg(c->window, LM_SELECTITEM, MPFROMSHORT(ItemIndex(sv)),
                           MPFROMSHORT(select ? 1 : 0));
    if (LONGFROMMR(r) == 0) {
        ProtoSendReply(sv->session, RC_OUT_OF_RANGE, TEXT_OUT_OF_RANGE);
        return;
    }
    ProtoSendReply(sv->session, RC_OK, nullptr);
    WinSetFocus(HWND_DESKTOP, c->window);
}

/* COMBOBOX_QUERY_ALL_TEXT: the count, then every item (results of the reads not looked at). */
static void ComboAll(Server *sv)
{
    Candidate *c = NumberedControl(sv, WC_COMBOBOX, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    ProtoSendReply(sv->session, RC_OK, nullptr);
    int16_t n = Low16(WinSendMsg(c->window, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    SendShort(sv, n);
    for (int16_t i = 0; i < n; i++) {
        ReadItem(sv, c->window, (uint16_t)i);
        ProtoSendValue(sv->session, sv->shared);
    }
}

/* COMBOBOX_QUERY_TEXT: the text the combo box shows, up to 199 characters. */
static void ComboText(Server *sv)
{
    Candidate *c = NumberedControl(sv, WC_COMBOBOX, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    ProtoSendReply(sv->session, RC_OK, nullptr);
    sv->reply[0] = 0;
    WinQueryWindowText(c->window, NAME_LIMIT, sv->reply);
    sv->reply[NAME_LIMIT - 1] = 0;
    ProtoSendValue(sv->session, sv->reply);
}

/* COMBOBOX_SELECTITEM: by index; the focus stays where it is. */
static void ComboSelect(Server *sv)
{
    Candidate *c = NumberedControl(sv, WC_COMBOBOX, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    MRESULT r = WinSendMsg(c->window, LM_SELECTITEM, MPFROMSHORT(ItemIndex(sv)), MPFROMSHORT(1));
    if (LONGFROMMR(r) == 0)
        ProtoSendReply(sv->session, RC_OUT_OF_RANGE, TEXT_OUT_OF_RANGE);
    else
        ProtoSendReply(sv->session, RC_OK, nullptr);
}

/* COMBOBOX_SET_TEXT: selects the first item whose text begins with slot 2 (case counts; an
 * empty slot 2 begins every text). The item texts are at most 999 characters, within the
 * comparison's buffer, so nothing is cut before the comparison. */
static void ComboSetText(Server *sv)
{
    Candidate *c = NumberedControl(sv, WC_COMBOBOX, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    int16_t n = Low16(WinSendMsg(c->window, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (int16_t i = 0; i < n; i++) {
        memset(sv->shared, 0, SHARED_TEXT_SIZE);
        ReadItem(sv, c->window, (uint16_t)i);
        if (OptionCompare(Arg(sv, 2), sv->shared, CMP_PREFIX)) {
            WinSendMsg(c->window, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(1));
            ProtoSendReply(sv->session, RC_OK, nullptr);
            return;
        }
    }
    ProtoSendReply(sv->session, RC_FAILED, TEXT_NO_MATCH);
}

void HandleLists(Server *sv, uint32_t cmd)
{
    switch (cmd) {
    case CMD_LISTBOX_QUERY_COUNT:
        ListCount(sv);
        break;
    case CMD_LISTBOX_QUERY_TEXT:
        ListText(sv);
        break;
    case CMD_LISTBOX_SELECTITEM:
        ListSelect(sv, 1);
        break;
    case CMD_LISTBOX_DESELECTITEM:
        ListSelect(sv, 0);
        break;
    case CMD_LISTBOX_HOW_MANY:
        CountReply(sv, WC_LISTBOX, &sv->ws.filter, sv->ws.current);
        break;
    case CMD_COMBOBOX_QUERY_ALL_TEXT:
        ComboAll(sv);
        break;
    case CMD_COMBOBOX_QUERY_TEXT:
        ComboText(sv);
        break;
    case CMD_COMBOBOX_SELECTITEM:
        ComboSelect(sv);
        break;
    case CMD_COMBOBOX_SET_TEXT:
        ComboSetText(sv);
        break;
    default:
        ProtoSendReply(sv->session, RC_UNKNOWN_COMMAND, nullptr);
        break;
    }
}
