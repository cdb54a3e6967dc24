/*
 * pointer.cpp: the mouse and pointer commands. The pointer commands put the mouse pointer
 * onto a window and send it WM_MOUSEMOVE: the middle of the current window's first title bar
 * (TITLEBAR_SET_POINTER), an edge, corner or grid cell of the current window
 * (FRAME_SET_POINTER), a grid cell of a control found by class (CLASS_SET_POINTER), the middle
 * of a push button, radio button or check box found by its text (the three commands that
 * scripts cannot call). MOUSE presses, releases, clicks or double-clicks buttons where the
 * pointer is, through the playback hook; the buttons it pressed are kept for a later UP, and the
 * Ctrl and Alt keys it pressed are released after every action. The arithmetic and the records
 * are in mouseseq.cpp.
 */
#include <string.h>

#include "argnum.h"
#include "mouseseq.h"
#include "playback.h"
#include "search.h"

#define TEXT_INVALID_PARAMETER "Invalid parameter."

/* The common end of every pointer command. */
static void PointerTo(Server *sv, HWND hwnd, int32_t x, int32_t y)
{
    WinSetPointerPos(HWND_DESKTOP, x, y);
    WinSendMsg(hwnd, WM_MOUSEMOVE, MPVOID, MPVOID);
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

/* FRAME_SET_POINTER: slot 1 a position keyword, else the grid cell of slots 2 to 5 (column
 * index and count, row index and count) on the current window. Always replies 0. */
static void FramePointer(Server *sv)
{
    SWP swp;
    memset(&swp, 0, sizeof swp);
    WinQueryWindowPos(sv->ws.current, &swp);
    int32_t dx = 0, dy = 0;
    if (!FrameKeywordOffset(Arg(sv, 1), swp.cx, swp.cy, &dx, &dy)) {
        dx = GridOffset(ArgNumber(Arg(sv, 2)), ArgNumber(Arg(sv, 3)), swp.cx, 0);
        dy = GridOffset(ArgNumber(Arg(sv, 4)), ArgNumber(Arg(sv, 5)), swp.cy, 0);
    }
    PointerTo(sv, sv->ws.current, swp.x + dx, swp.y + dy);
}

/* CLASS_SET_POINTER: the match number slot 2 of class slot 1 below the current window, the
 * grid cell of slots 3 to 6 on it (index 0: the middle). */
static void ClassPointer(Server *sv)
{
    Candidate *c = NumberedControl(sv, Arg(sv, 1), nullptr, (uint16_t)ArgNumber(Arg(sv, 2)));
    if (c == nullptr)
        return;
    int32_t dx = GridOffset(ArgNumber(Arg(sv, 3)), ArgNumber(Arg(sv, 4)), c->width, 1);
    int32_t dy = GridOffset(ArgNumber(Arg(sv, 5)), ArgNumber(Arg(sv, 6)), c->height, 1);
    PointerTo(sv, c->window, c->left + dx, c->bottom + dy);
}

/* TITLEBAR_SET_POINTER: the middle of the first title bar below the current window. */
static void TitlebarPointer(Server *sv)
{
    WindowSearch(sv, WC_TITLEBAR, &sv->ws.filter, sv->ws.current, nullptr, &sv->ws.cands, 0);
    Candidate *c = CandPick(&sv->ws.cands, 1);
    if (c == nullptr) {
        ProtoSendReply(sv->session, RC_NOT_FOUND, nullptr);
        return;
    }
    PointAt(c);
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

/* Commands 39, 40, 41: the middle of the n-th button (slot 2, empty means 1) whose text is
 * slot 1, of the kind the command's style filter accepts. */
static void ButtonPointer(Server *sv)
{
    uint16_t n = Arg(sv, 2)[0] != 0 ? (uint16_t)ArgNumber(Arg(sv, 2)) : 1;
    Candidate *c = NumberedControl(sv, WC_BUTTON, Arg(sv, 1), n);
    if (c == nullptr)
        return;
    PointAt(c);
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

/* MOUSE: slot 1 the action, slot 2 the buttons and modifier letters. */
static void Mouse(Server *sv)
{
    PlayRecord *recs = PlaybackRecords(sv);
    POINTL ptl = {0, 0};
    WinQueryPointerPos(HWND_DESKTOP, &ptl);
    uint32_t dblclk = (uint32_t)WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME);
    int count = 0;
    int rc = MouseSequence(Arg(sv, 1), Arg(sv, 2), ptl.x, ptl.y, dblclk, sv->ws.mouseDown, recs,
                           &count, PlaybackClock);
    if (rc != 0) {
        ProtoSendReply(sv->session, RC_FAILED, TEXT_INVALID_PARAMETER);
        return;
    }
    PlaySequence(sv);
    if (MouseReleaseSequence(Arg(sv, 2), recs, PlaybackClock) > 0)
        PlaySequence(sv);
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

void HandlePointer(Server *sv, uint32_t cmd)
{
    switch (cmd) {
    case CMD_MOUSE:
        Mouse(sv);
        break;
    case CMD_TITLEBAR_SET_POINTER:
        TitlebarPointer(sv);
        break;
    case CMD_FRAME_SET_POINTER:
        FramePointer(sv);
        break;
    case CMD_CLASS_SET_POINTER:
        ClassPointer(sv);
        break;
    case CMD_MASKED_HBUTTON_SETPOINTER:
    case CMD_MASKED_IOBUTTON_SETPOINTER:
    case CMD_MASKED_CKBOX_SETPOINTER:
        ButtonPointer(sv);
        break;
    default:
        ProtoSendReply(sv->session, RC_UNKNOWN_COMMAND, nullptr);
        break;
    }
}
