/*
 * menus.cpp: the nine menu commands, one procedure for all. Each command is one row of
 * aMenuCommand: the kind of its root menu (the menu bar of the current window, the pop-up menu
 * on display, the system menu of the current window) and its operation (list the items of a
 * level, select an item, report an item's state). The procedure finds the root, walks the path
 * of item texts given as the request's arguments from level to level through the sub-menus,
 * then lists, selects or reports. The menu windows are asked only with menu messages; the texts
 * and item records they return come back in the shared text buffer, which the menu window fills
 * in its own process.
 *
 * A state command without path elements names no item: it replies code 4, as for an item that
 * is not found, rather than report whatever item an earlier command left behind. A select
 * request without path elements (no script sends one: a select takes at least one) is answered
 * the same way, rather than choose an item nobody named.
 */
#include <stdio.h>
#include <string.h>

#include "match.h"
#include "search.h"

/* Leading and trailing blanks dropped, "~" removed, prefix comparison. */
#define MENU_COMPARE      (CMP_TRIM_LEADING | CMP_TRIM_TRAILING | CMP_DROP_MNEMONIC | CMP_PREFIX)
#define MENU_TEXT_LIMIT   999 /* MM_QUERYITEMTEXT's limit */
#define MENU_PAUSE_MS     100 /* between two looks of a wait */
#define TEXT_ITEM_INVALID "The item is invalid."

enum MenuKind { MENU_BAR, MENU_POPUP, MENU_SYSTEM };
enum MenuOp { OP_LIST, OP_SELECT, OP_STATE };

struct MenuCommand {
    uint32_t cmd;
    uint8_t kind;
    uint8_t op;
};

/* One row per command of the group. */
// clang-format off
static const MenuCommand aMenuCommand[] = {
    {CMD_MENU_QUERY_ALL,        MENU_BAR,    OP_LIST},
    {CMD_MENU_SELECT,           MENU_BAR,    OP_SELECT},
    {CMD_MENU_QUERY_STATE,      MENU_BAR,    OP_STATE},
    {CMD_POPUPMENU_QUERY_ALL,   MENU_POPUP,  OP_LIST},
    {CMD_POPUPMENU_SELECT,      MENU_POPUP,  OP_SELECT},
    {CMD_POPUPMENU_QUERY_STATE, MENU_POPUP,  OP_STATE},
    {CMD_SYSMENU_QUERY_ALL,     MENU_SYSTEM, OP_LIST},
    {CMD_SYSMENU_SELECT,        MENU_SYSTEM, OP_SELECT},
    {CMD_SYSMENU_QUERY_STATE,   MENU_SYSTEM, OP_STATE},
};
// clang-format on

/* The working values of one command. */
struct MenuWalk {
    HWND menu;   /* the menu window at the current level, 0 when lost */
    USHORT item; /* identifier of the item matched last */
};

static MRESULT MenuMsg(HWND menu, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinSendMsg(menu, msg, mp1, mp2);
}

/* The identifier of the item at position i. */
static USHORT ItemId(HWND menu, SHORT i)
{
    return SHORT1FROMMR(MenuMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), MPVOID));
}

/* The item's text, in the cleared shared buffer (empty when the query fails). */
static const char *ItemText(Server *sv, HWND menu, USHORT id)
{
    memset(sv->shared, 0, SHARED_TEXT_SIZE);
    MenuMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, MENU_TEXT_LIMIT), MPFROMP(sv->shared));
    sv->shared[SHARED_TEXT_SIZE - 1] = 0;
    return sv->shared;
}

/* Queries the item (its record comes back in the shared buffer): true when the menu has it,
 * with its sub-menu window in *sub (0 when it has none). */
static int QueryItem(Server *sv, HWND menu, USHORT id, HWND *sub)
{
    MENUITEM *mi = (MENUITEM *)sv->shared;
    memset(sv->shared, 0, sizeof(MENUITEM));
    *sub = NULLHANDLE;
    if (!LONGFROMMR(MenuMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(mi))))
        return 0;
    *sub = mi->hwndSubMenu;
    return 1;
}

/* The sub-menu window of the item, or 0 when the query fails or the item has none. */
static HWND SubMenuOf(Server *sv, HWND menu, USHORT id)
{
    HWND sub;
    QueryItem(sv, menu, id, &sub);
    return sub;
}

static int IsValid(HWND menu, USHORT id)
{
    return LONGFROMMR(MenuMsg(menu, MM_ISITEMVALID, MPFROM2SHORT(id, TRUE), MPVOID)) != 0;
}

static int HasAttr(HWND menu, USHORT id, USHORT attr, BOOL deep)
{
    return SHORT1FROMMR(
               MenuMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, deep), MPFROMSHORT(attr))) != 0;
}

/* The pop-up menu: the first visible top-level "#4" window, looked for as many times as the
 * time-out says, with a pause after every look (after a successful one too). */
static HWND FindPopup(Server *sv)
{
    for (USHORT tries = sv->ws.timeout; tries > 0; tries--) {
        CandRelease(&sv->ws.cands);
        WindowSearch(sv, WC_MENU, &sv->ws.filter, HWND_DESKTOP, nullptr, &sv->ws.cands, 0);
        DosSleep(MENU_PAUSE_MS);
        if (sv->ws.cands.head != nullptr)
            return sv->ws.cands.head->window;
    }
    return NULLHANDLE;
}

/* The root menu of the kind; 0 when there is none. For the system menu the item is its one
 * item, whose sub-menu is the root: none when the item has no sub-menu, the system menu window
 * itself only when the item cannot be queried. */
static void FindRoot(Server *sv, uint8_t kind, MenuWalk *w)
{
    w->menu = NULLHANDLE;
    w->item = 0;
    switch (kind) {
    case MENU_BAR:
        w->menu = WinWindowFromID(sv->ws.current, FID_MENU);
        break;
    case MENU_SYSTEM: {
        HWND sys = WinWindowFromID(sv->ws.current, FID_SYSMENU);
        if (sys == NULLHANDLE)
            break;
        w->item = ItemId(sys, 0);
        HWND sub;
        w->menu = QueryItem(sv, sys, w->item, &sub) ? sub : sys;
        break;
    }
    case MENU_POPUP:
        w->menu = FindPopup(sv);
        break;
    }
}

/* Follows the path (arguments 1 to count) from the root. For a list command every matched
 * item leads into its sub-menu; for select and state commands the last one is the target. */
static void WalkPath(Server *sv, uint32_t count, int list, MenuWalk *w)
{
    for (uint32_t k = 1; k <= count && k <= ARG_SLOTS && w->menu != NULLHANDLE; k++) {
        SHORT n = (SHORT)SHORT1FROMMR(MenuMsg(w->menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
        int matched = 0;
        for (SHORT i = 0; i < n && !matched; i++) {
            USHORT id = ItemId(w->menu, i);
            if (!OptionCompare(Arg(sv, (int)k), ItemText(sv, w->menu, id), MENU_COMPARE))
                continue;
            matched = 1;
            w->item = id;
            if (k < count || list)
                w->menu = SubMenuOf(sv, w->menu, id);
        }
        if (!matched)
            w->menu = NULLHANDLE;
    }
}

static void ListItems(Server *sv, HWND menu)
{
    ProtoSendReply(sv->session, RC_OK, nullptr);
    SHORT n = (SHORT)SHORT1FROMMR(MenuMsg(menu, MM_QUERYITEMCOUNT, MPVOID, MPVOID));
    ProtoSendCount(sv->session, n > 0 ? (uint16_t)n : 0);
    for (SHORT i = 0; i < n; i++)
        ProtoSendValue(sv->session, ItemText(sv, menu, ItemId(menu, i)));
}

/* Waits for the item to become valid and enabled, then selects it; code 5 if it never does. */
static void SelectItem(Server *sv, uint8_t kind, const MenuWalk *w)
{
    USHORT tries = kind == MENU_POPUP ? 1 : sv->ws.timeout;
    while (tries > 0) {
        if (IsValid(w->menu, w->item) && !HasAttr(w->menu, w->item, MIA_DISABLED, TRUE))
            break;
        DosSleep(MENU_PAUSE_MS);
        tries--;
    }
    if (!IsValid(w->menu, w->item) || HasAttr(w->menu, w->item, MIA_DISABLED, FALSE)) {
        ProtoSendReply(sv->session, RC_FAILED, TEXT_ITEM_INVALID);
        return;
    }
    MenuMsg(w->menu, MM_SELECTITEM, MPFROM2SHORT(w->item, FALSE), MPFROM2SHORT(0, TRUE));
    sv->ws.rtStart = WinGetCurrentTime(sv->hab);
    ProtoSendReply(sv->session, RC_OK, nullptr);
}

static void ItemState(Server *sv, const MenuWalk *w)
{
    ProtoSendReply(sv->session, RC_OK, nullptr);
    ProtoSendCount(sv->session, 4);
    ProtoSendValue(sv->session,
                   HasAttr(w->menu, w->item, MIA_CHECKED, FALSE) ? "CHECKED" : "UNCHECKED");
    ProtoSendValue(sv->session,
                   HasAttr(w->menu, w->item, MIA_HILITED, FALSE) ? "HILITED" : "UNHILITED");
    ProtoSendValue(sv->session,
                   HasAttr(w->menu, w->item, MIA_DISABLED, FALSE) ? "DISABLED" : "ENABLED");
    ProtoSendValue(sv->session, IsValid(w->menu, w->item) ? "VALID" : "INVALID");
}

void HandleMenus(Server *sv, uint32_t cmd)
{
    const MenuCommand *mc = nullptr;
    for (size_t i = 0; i < sizeof aMenuCommand / sizeof aMenuCommand[0]; i++)
        if (aMenuCommand[i].cmd == cmd)
            mc = &aMenuCommand[i];
    if (mc == nullptr) {
        ProtoSendReply(sv->session, RC_UNKNOWN_COMMAND, nullptr);
        return;
    }
    MenuWalk w;
    FindRoot(sv, mc->kind, &w);
    WalkPath(sv, sv->argCount, mc->op == OP_LIST, &w);
    /* State and select commands must name their item: without path elements the identifier
     * would be one that this command never matched. */
    if (w.menu == NULLHANDLE || (mc->op != OP_LIST && sv->argCount == 0)) {
        ProtoSendReply(sv->session, RC_NOT_FOUND, nullptr);
        return;
    }
    switch (mc->op) {
    case OP_LIST:
        ListItems(sv, w.menu);
        break;
    case OP_SELECT:
        SelectItem(sv, mc->kind, &w);
        break;
    case OP_STATE:
        ItemState(sv, &w);
        break;
    }
}
