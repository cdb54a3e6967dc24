/*
 * loop.cpp: the command loop of the worker thread. For each request: read the header and up
 * to six arguments, refuse commands that need a current window while there is none (code 8),
 * clear the shared texts, rebuild the window snapshot unless the command leaves it alone, set
 * the command's style filter, wait while the system shows its wait pointer, dispatch to the
 * group handler (code 25 when there is none), and release the command's candidates.
 */
#include "search.h"

#include <string.h>

/* Handler of each group of commands.def; null where this build has none, so its commands
 * answer 25. One row per CmdGroup, in the enum's order. */
static const CmdHandler aGroupHandler[] = {
    /* GRP_NONE      */ nullptr,
    /* GRP_SELECT    */ HandleSelect,
    /* GRP_TIMING    */ HandleTiming,
    /* GRP_BUTTONS   */ HandleButtons,
    /* GRP_ENTRY     */ HandleEntry,
    /* GRP_LIST      */ HandleLists,
    /* GRP_SPIN      */ HandleSpin,
    /* GRP_CONTAINER */ HandleContainers,
    /* GRP_MENU      */ HandleMenus,
    /* GRP_KEYBOARD  */ HandleKeyboard,
    /* GRP_POINTER   */ HandlePointer,
    /* GRP_IMAGE     */ HandleImage,
    /* GRP_DESKTOP   */ HandleDesktop,
};
static_assert(sizeof aGroupHandler / sizeof aGroupHandler[0] == GRP_COUNT,
              "one handler row per command group");

CmdHandler HandlerOfGroup(uint8_t group)
{
    if (group >= GRP_COUNT)
        return nullptr;
    return aGroupHandler[group];
}

void WorkerStateInit(WorkerState *ws)
{
    memset(ws, 0, sizeof *ws);
    StyleFilterAny(&ws->filter);
    ws->timeout = 1;
}

void ReplyValue(Server *sv, const char *text)
{
    ProtoSendReply(sv->session, RC_OK, nullptr);
    ProtoSendValue(sv->session, text);
}

/* Waits while the pointer shown is the system wait pointer: 100 ms steps while it is, then
 * 50 ms steps until a look finds it gone. Every command but one is delayed at least 50 ms. */
static void WaitWhileBusy(void)
{
    HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    while (WinQueryPointer(HWND_DESKTOP) == wait)
        DosSleep(100);
    do {
        DosSleep(50);
    } while (WinQueryPointer(HWND_DESKTOP) == wait);
}

void ServeRequest(Server *sv, uint32_t cmd, int busyWait)
{
    uint8_t flags = CmdFlags(cmd);
    if ((flags & CF_EXEMPT) == 0 && !WinIsWindow(sv->hab, sv->ws.current)) {
        ProtoSendReply(sv->session, RC_NO_WINDOW, nullptr);
        return;
    }
    memset(sv->shared, 0, SHARED_TEXT_SIZE);
    sv->reply[0] = 0;
    if ((flags & CF_KEEPSNAP) == 0) {
        StyleFilter any;
        StyleFilterAny(&any);
        CandRelease(&sv->ws.snapshot);
        WindowSearch(sv, "#1", &any, HWND_DESKTOP, "*", &sv->ws.snapshot, 1);
    }
    CmdStyleFilter(cmd, &sv->ws.filter);
    if (busyWait && (flags & CF_NOWAIT) == 0)
        WaitWhileBusy();
    CmdHandler handler = HandlerOfGroup(CmdGroupOf(cmd));
    if (handler != nullptr)
        handler(sv, cmd);
    else
        ProtoSendReply(sv->session, RC_UNKNOWN_COMMAND, nullptr);
    CandRelease(&sv->ws.cands);
}

void CommandLoop(Server *sv)
{
    for (;;) {
        RequestHeader header;
        if (ProtoReadRequest(sv->session, sv->args, &header) != PROTO_REQUEST_OK)
            return;
        sv->argCount = header.argCount < ARG_SLOTS ? header.argCount : ARG_SLOTS;
        ServeRequest(sv, header.command, 1);
    }
}
