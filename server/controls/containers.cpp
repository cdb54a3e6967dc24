/*
 * containers.cpp: the commands for containers and notebooks. For a container: count its
 * records, select or deselect one record, or put the mouse pointer on one, scrolling the
 * container until the record is inside its window; the record is named by "#" and its
 * position, by "#LAST", or by the beginning of its text. For a notebook: bring the page whose
 * tab shows a text to the top, or list the tab texts of all pages.
 *
 * The structures the controls read and write travel in the shared text buffer, which is arena
 * memory given to the target process; its address fields hold the buffer's 32-bit addresses:
 *
 *     CNRINFO          at 0, 92 bytes        QUERYRECORDRECT  at 0 (once the record is known)
 *     SEARCHSTRING     at 92, 20 bytes       RECTL            at 16
 *     search text      at 492                BOOKTEXT         at 0, its text at 8 (200 bytes)
 */
#include <stdio.h>
#include <string.h>

#include "argnum.h"
#include "match.h"
#include "search.h"

#define CNRINFO_BYTES      92
#define SEARCH_OFFSET      92
#define SEARCH_TEXT_OFFSET 492
#define RECT_OFFSET        16
#define TAB_TEXT_OFFSET    8
#define TAB_TEXT_LIMIT     200
#define VIEW_BITS          0x0F /* CV_TEXT, CV_NAME, CV_ICON, CV_DETAIL */
#define SCROLL_STEP        10
#define POINTER_PAUSE_MS   500
#define PAGE_COUNT_MAX     65535 /* the page count is a 16-bit field */
#define EMPHASIS_ATTRS     (CRA_SELECTED | CRA_CURSORED)
#define RC_NO_RECTANGLE    6 /* CONTAINER_SET_POINTER's own failure */

#define TEXT_NO_OBJECT    "No matching object found."
#define TEXT_NO_RECTANGLE "Could not get rectangle of icon or text."
#define TEXT_NO_TAB       "Tab not found."

/* The 32-bit address of a place in the shared text buffer (arena memory, below 4 GiB). */
static ULONG SharedAddress(const Server *sv, size_t offset)
{
    return (ULONG)(uintptr_t)(sv->shared + offset);
}

static ULONG SendLong(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return LONGFROMMR(WinSendMsg(hwnd, msg, mp1, mp2));
}

/* The record the designator in slot 2 names, or 0. A number beyond the record count names no
 * record; numbers are compared in full, so a number that only its low 16 bits would bring into
 * range does not name the record those bits count to. */
static ULONG FindRecord(Server *sv, HWND cnr, const CNRINFO *info)
{
    const char *d = Arg(sv, 2);
    if (d[0] == '#') {
        if (strcmp(d, "#LAST") == 0)
            return SendLong(cnr, CM_QUERYRECORD, MPVOID, MPFROM2SHORT(CMA_LAST, CMA_ITEMORDER));
        int32_t k = ArgNumber(d + 1);
        if (k < 1)
            k = 1;
        if ((ULONG)k > info->cRecords)
            return 0;
        ULONG rec = SendLong(cnr, CM_QUERYRECORD, MPVOID, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER));
        for (int32_t i = 1; i < k && rec != 0; i++)
            rec = SendLong(cnr, CM_QUERYRECORD, MPFROMLONG(rec),
                           MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER));
        return rec;
    }
    SEARCHSTRING *ss = (SEARCHSTRING *)(sv->shared + SEARCH_OFFSET);
    ss->cb = sizeof(SEARCHSTRING);
    ss->pszSearch = SharedAddress(sv, SEARCH_TEXT_OFFSET);
    ss->fsPrefix = TRUE;
    ss->fsCaseSensitive = TRUE;
    ss->usView = info->flWindowAttr & VIEW_BITS;
    memcpy(sv->shared + SEARCH_TEXT_OFFSET, d, strlen(d) + 1);
    return SendLong(cnr, CM_SEARCHSTRING, MPFROMP(ss), MPFROMLONG(CMA_FIRST));
}

/* CM_QUERYRECORDRECT for one extent; the rectangle is copied out of the shared buffer. */
static int RecordRect(Server *sv, HWND cnr, ULONG rec, ULONG extent, RECTL *out)
{
    QUERYRECORDRECT *q = (QUERYRECORDRECT *)sv->shared;
    RECTL *r = (RECTL *)(sv->shared + RECT_OFFSET);
    q->cb = sizeof(QUERYRECORDRECT);
    q->pRecord = rec;
    q->fRightSplitWindow = FALSE;
    q->fsExtent = extent;
    int ok = SendLong(cnr, CM_QUERYRECORDRECT, MPFROMP(r), MPFROMP(q)) != 0;
    *out = *r;
    return ok;
}

static void Scroll(HWND cnr, ULONG direction, LONG distance)
{
    WinSendMsg(cnr, CM_SCROLLWINDOW, MPFROMLONG(direction), MPFROMLONG((ULONG)distance));
}

/* CONTAINER_SET_POINTER: the record's icon rectangle (its text rectangle when the icon has no
 * width or cannot be had) in desktop coordinates, scrolled into the container's rectangle by
 * arithmetic, then the pointer on its centre. */
static void PointAtRecord(Server *sv, const Candidate *c, ULONG rec)
{
    HWND cnr = c->window;
    RECTL r;
    if (!RecordRect(sv, cnr, rec, CMA_ICON, &r) || r.xLeft == r.xRight) {
        if (!RecordRect(sv, cnr, rec, CMA_TEXT, &r)) {
            ProtoSendReply(sv->session, RC_NO_RECTANGLE, TEXT_NO_RECTANGLE);
            return;
        }
    }
    /* 64-bit arithmetic: a rectangle far out cannot overflow while it is moved. */
    int64_t left = r.xLeft, right = r.xRight, bottom = r.yBottom, top = r.yTop;
    for (HWND w = cnr; w != NULLHANDLE; w = WinQueryWindow(w, QW_PARENT)) {
        SWP swp;
        memset(&swp, 0, sizeof swp);
        WinQueryWindowPos(w, &swp);
        left += swp.x;
        right += swp.x;
        bottom += swp.y;
        top += swp.y;
    }
    int64_t x0 = c->left, y0 = c->bottom, x1 = x0 + c->width, y1 = y0 + c->height;
    while (left < x0 && WinIsWindow(sv->hab, cnr)) {
        Scroll(cnr, CMA_HORIZONTAL, -SCROLL_STEP);
        left += SCROLL_STEP;
        right += SCROLL_STEP;
    }
    while (right > x1 && WinIsWindow(sv->hab, cnr)) {
        Scroll(cnr, CMA_HORIZONTAL, SCROLL_STEP);
        left -= SCROLL_STEP;
        right -= SCROLL_STEP;
    }
    while (bottom < y0 && WinIsWindow(sv->hab, cnr)) {
        Scroll(cnr, CMA_VERTICAL, SCROLL_STEP);
        bottom += SCROLL_STEP;
        top += SCROLL_STEP;
    }
    while (top > y1 && WinIsWindow(sv->hab, cnr)) {
        Scroll(cnr, CMA_VERTICAL, -SCROLL_STEP);
        bottom -= SCROLL_STEP;
        top -= SCROLL_STEP;
    }
    WinSetPointerPos(HWND_DESKTOP, (LONG)((left + right) / 2), (LONG)((bottom + top) / 2));
    WinSendMsg(cnr, WM_MOUSEMOVE, MPVOID, MPVOID);
    DosSleep(POINTER_PAUSE_MS);
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

/* CONTAINER_QUERY_COUNT, CONTAINER_SELECTITEM, CONTAINER_DESELECTITEM, CONTAINER_SET_POINTER. */
static void ContainerCommand(Server *sv, uint32_t cmd)
{
    Candidate *c = NumberedControl(sv, WC_CONTAINER, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    CNRINFO *info = (CNRINFO *)sv->shared;
    info->cRecords = 0;
    WinSendMsg(c->window, CM_QUERYCNRINFO, MPFROMP(info), MPFROMLONG(CNRINFO_BYTES));
    CNRINFO kept = *info; /* the buffer is reused for the search and the rectangles */
    if (cmd == CMD_CONTAINER_QUERY_COUNT) {
        snprintf(sv->reply, sizeof sv->reply, "%lu", (unsigned long)kept.cRecords);
        ReplyValue(sv, sv->reply);
        return;
    }
    ULONG rec = FindRecord(sv, c->window, &kept);
    if (rec == 0) {
        ProtoSendReply(sv->session, RC_FAILED, TEXT_NO_OBJECT);
        return;
    }
    if (cmd == CMD_CONTAINER_SET_POINTER) {
        PointAtRecord(sv, c, rec);
        return;
    }
    USHORT on = cmd == CMD_CONTAINER_SELECTITEM ? 1 : 0;
    WinSendMsg(c->window, CM_SETRECORDEMPHASIS, MPFROMLONG(rec), MPFROM2SHORT(on, EMPHASIS_ATTRS));
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

/* The next page of the walk (the first for page 0), or 0 after the last. */
static ULONG NextPage(HWND book, ULONG page)
{
    if (page == 0)
        return SendLong(book, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_FIRST, 0));
    return SendLong(book, BKM_QUERYPAGEID, MPFROMLONG(page), MPFROM2SHORT(BKA_NEXT, 0));
}

/* Reads the tab text of a page into the BOOKTEXT's buffer and returns it. The text is cleared
 * first, so that a page without a tab text (or one the notebook does not answer for) reads as
 * an empty text, never as the previous page's. */
static const char *TabText(Server *sv, HWND book, ULONG page)
{
    char *text = sv->shared + TAB_TEXT_OFFSET;
    memset(text, 0, TAB_TEXT_LIMIT);
    WinSendMsg(book, BKM_QUERYTABTEXT, MPFROMLONG(page), MPFROMP(sv->shared));
    text[TAB_TEXT_LIMIT - 1] = 0;
    return text;
}

/* NOTEBOOK_PUSHTAB, NOTEBOOK_QUERY_TABS. */
static void NotebookCommand(Server *sv, uint32_t cmd)
{
    Candidate *c = NumberedControl(sv, WC_NOTEBOOK, nullptr, (uint16_t)ArgNumber(Arg(sv, 1)));
    if (c == nullptr)
        return;
    HWND book = c->window;
    BOOKTEXT *bt = (BOOKTEXT *)sv->shared;
    bt->pString = SharedAddress(sv, TAB_TEXT_OFFSET);
    bt->textLen = TAB_TEXT_LIMIT;
    uint16_t count = 0;
    ULONG page = 0;
    int found = 0;
    while (!found && count < PAGE_COUNT_MAX && (page = NextPage(book, page)) != 0) {
        count++;
        const char *tab = TabText(sv, book, page);
        found = cmd == CMD_NOTEBOOK_PUSHTAB && OptionCompare(Arg(sv, 2), tab, CMP_DROP_MNEMONIC);
    }
    if (cmd == CMD_NOTEBOOK_PUSHTAB) {
        if (!found) {
            ProtoSendReply(sv->session, RC_FAILED, TEXT_NO_TAB);
            return;
        }
        WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(page), MPVOID);
        ProtoSendReply(sv->session, RC_OK, nullptr);
        return;
    }
    ProtoSendReply(sv->session, RC_OK, nullptr);
    ProtoSendCount(sv->session, count);
    /* The second walk sends exactly count values, whatever the notebook does meanwhile: a page
     * deleted between the walks gives an empty text, so the list stays as long as announced. */
    page = 0;
    for (uint16_t i = 0; i < count; i++) {
        if (page != 0 || i == 0)
            page = NextPage(book, page);
        ProtoSendValue(sv->session, page != 0 ? TabText(sv, book, page) : "");
    }
}

void HandleContainers(Server *sv, uint32_t cmd)
{
    switch (cmd) {
    case CMD_CONTAINER_QUERY_COUNT:
    case CMD_CONTAINER_SELECTITEM:
    case CMD_CONTAINER_DESELECTITEM:
    case CMD_CONTAINER_SET_POINTER:
        ContainerCommand(sv, cmd);
        break;
    case CMD_NOTEBOOK_PUSHTAB:
    case CMD_NOTEBOOK_QUERY_TABS:
        NotebookCommand(sv, cmd);
        break;
    default:
        ProtoSendReply(sv->session, RC_UNKNOWN_COMMAND, nullptr);
        break;
    }
}
