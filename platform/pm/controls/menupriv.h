/*
 * menupriv.h: what the menu files share: the state record of a menu window ("#4") with its
 * items, the lookups through sub-menus, and the menu mode (open pull-downs and pop-ups, the
 * choice of an item) that menumode.cpp runs for menu.cpp. A menu and its sub-menus belong to one
 * program: sub-menus are looked into only when they are windows of the calling program, so a
 * record is never read across programs.
 */
#ifndef PM_CONTROLS_MENUPRIV_H
#define PM_CONTROLS_MENUPRIV_H

#include "ctlpriv.h"

#include <string>
#include <vector>

namespace ctl::menu {

struct Item {
  USHORT style = MIS_TEXT;
  USHORT attr = 0;
  USHORT id = 0;
  HWND sub = NULLHANDLE;  // sub-menu window of a MIS_SUBMENU item
  ULONG hItem = 0;
  std::string text;  // as set: "~" marks and the tab before an accelerator text kept
};

struct Menu {
  std::vector<Item> items;
  HWND sysFrame = NULLHANDLE;     // the pull-down of this frame's system menu: states follow it
  HWND minmaxFrame = NULLHANDLE;  // the min/max control of this frame: commands follow it
  SHORT selected = MIT_NONE;      // position of the selected item
  HWND openSub = NULLHANDLE;      // the pull-down open from this menu
  bool popup = false;             // shown by WinPopupMenu and not dismissed since
  HWND home = NULLHANDLE;         // a pop-up's parent before it was shown, where it goes back
  // A root menu in menu mode has the focus and the pointer; the focus goes back to focusBack.
  bool mode = false;
  HWND focusBack = NULLHANDLE;
  bool eatUp = false;  // a press outside ended the menu: its release is taken too
  // Outside menu mode: the item without a sub-menu that button 1 went down on, which its
  // release there chooses (the menu has the pointer until then).
  SHORT pressed = MIT_NONE;
};

// The record of a menu window of this program, or nullptr.
Menu *MenuOf(HWND hwnd);

// Where an item was found: the menu window that holds it, its record, its position there.
struct Found {
  HWND hwnd = NULLHANDLE;
  Menu *menu = nullptr;
  size_t pos = 0;
  Item &item() const { return menu->items[pos]; }
  explicit operator bool() const { return menu != nullptr; }
};

// The item with that id in the menu hwnd (its own items first) or, with deep, in its
// sub-menus, depth first.
Found FindItem(HWND hwnd, USHORT id, bool deep);

// The menu whose sub-menu hwnd is, with the item that holds it; empty for a root menu.
Found ParentItem(HWND hwnd);
// The menu at the top of hwnd's chain of parent menus (hwnd itself for a root).
HWND RootMenu(HWND hwnd);
// The window that hears of hwnd's tree: the owner of its root menu (a frame, a pop-up's owner).
HWND Listener(HWND hwnd);

// Brings a system menu's items up to date with its frame's state (no-op for other menus).
void RefreshSysMenu(Menu &m);

// Brings a min/max control's commands up to date with its frame's state (minmax.cpp).
void RefreshMinMax(HWND hwnd, Menu &m);

// True when the item can be chosen: enabled, not a separator or static text, and no menu above
// it disabled in its parent.
bool IsValid(const Found &f);

// ---- menu mode (menumode.cpp) ----

// MM_SELECTITEM of a found item: an item with a sub-menu opens it; another is selected and,
// with dismissed, chosen: the pull-downs and pop-up close and its command is posted, saying
// whether the pointer chose it (byPointer) or a key or a program did.
BOOL SelectItem(const Found &f, bool dismissed, bool byPointer = false);
// Closes every pull-down open below hwnd. With dismiss the whole menu of hwnd's root ends: every
// pull-down of it closes, the root keeps no selected item, and a pop-up root goes too; each one
// that closes sends WM_MENUEND.
void CloseMenus(HWND hwnd, bool dismiss);
// Size a menu level takes on the screen, from its items.
void MeasureMenu(HWND hwnd, const Menu &m, LONG &cx, LONG &cy);
// The place of item pos in the menu window: side by side in a bar, from the top elsewhere.
RECTL ItemRect(HWND hwnd, const Menu &m, size_t pos);

// ---- the keyboard and the pointer (menuinput.cpp) ----
// MM_STARTMENUMODE: the root menu hwnd takes the keyboard with its first navigable item
// highlighted (with showSub its pull-down open); FALSE when it has no item to highlight.
BOOL StartMenuMode(HWND hwnd, bool showSub);
// A root menu goes into menu mode: it captures the pointer and, with takeFocus, takes the focus
// (back: the window to give it back to); a bar or system menu's listener gets WM_INITMENU.
void EnterMode(HWND root, HWND back, bool takeFocus);
// Menu mode of a root menu ends: the pointer is released, the focus goes back (with
// giveFocusBack, when the menu still has it), the listener gets WM_MENUEND for a bar or system
// menu. CloseMenus with dismiss calls it; the pull-downs are not closed here.
void EndMode(HWND root, bool giveFocusBack);
// WM_CHAR of a menu window.
MRESULT MenuKey(HWND hwnd, MPARAM mp1, MPARAM mp2);
// A mouse button message of a menu window (mp1: the point in its coordinates).
MRESULT MenuButton(HWND hwnd, ULONG msg, MPARAM mp1);
// WM_MOUSEMOVE of a menu window (mp1: the point in its coordinates): with button 1 held the
// highlight follows the pointer across the items.
void MenuMove(HWND hwnd, MPARAM mp1);
// WM_SETFOCUS of a menu window: losing the focus in menu mode ends the menu; a root that gets
// it back outside menu mode passes it on to the window the menu took it from.
void MenuFocus(HWND hwnd, bool gaining);

// ---- drawing (menupaint.cpp) ----
// WM_PAINT of a menu: the menu bar or pull-down with its items (the system menu and the
// min/max control of a frame draw as their buttons).
void PaintMenu(HWND hwnd);

}  // namespace ctl::menu

namespace ctl {
// ---- for the frame ----
// Fills a frame's system menu window with its one item and the pull-down of system commands.
void FillSysMenu(HWND hwndSysMenu, HWND hwndFrame);
// The menu template registered under (hmod, id), copied into out; false when there is none.
bool FindMenuTemplate(HMODULE hmod, ULONG id, std::vector<BYTE> &out);
// Alt and a mnemonic of the frame's menu bar, on its way to the focus window: the key goes to the
// bar instead, which opens that item. False when the bar has no such item.
bool TranslateMenuMnemonic(HWND hwndFrame, QMSG &qmsg);
// Fills an empty menu window with the items of a checked template; false when malformed.
bool FillMenu(HWND hwndMenu, const MENUTEMPLATE *pmt);
}  // namespace ctl

#endif
