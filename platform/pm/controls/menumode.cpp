/*
 * menumode.cpp: menus on the screen. Opening a pull-down (the sub-menu of an item becomes a
 * visible top-level "#4" window beside its item, and the tree's listener gets WM_INITMENU),
 * choosing an item (WM_MENUSELECT, then the open pull-downs and the pop-up close, each with
 * WM_MENUEND, and WM_COMMAND, WM_SYSCOMMAND or WM_HELP with CMDSRC_MENU is posted, so that the
 * listener runs the command once the choice is over), and WinPopupMenu. The listener is the
 * owner of the tree's root menu: the frame of a menu bar or system menu (which hands the
 * messages on to its client), the owner a pop-up was given.
 *
 * Sizes are worked out from the texts with a fixed character cell (8 pels a character, which
 * holds the drawn text of the default font); menupaint.cpp draws the items in these places.
 */
#include "menupriv.h"

#include <algorithm>

namespace ctl::menu {
namespace {

constexpr LONG kCharWidth = 8;  // one character of an item text
constexpr LONG kSeparatorHeight = 6;
constexpr LONG kMargin = 8;  // left and right of a text, and between text and accelerator

LONG ItemHeight(const Item &it) {
  if (it.style & MIS_SEPARATOR) return kSeparatorHeight;
  LONG h = WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
  return h > 0 ? h : 20;
}

// Width of the text without "~" marks: before the tab, and the accelerator text after it.
void TextWidths(const Item &it, LONG &left, LONG &right) {
  left = right = 0;
  bool afterTab = false;
  for (char c : it.text) {
    if (c == '~') continue;
    if (c == '\t' && !afterTab) {
      afterTab = true;
      continue;
    }
    (afterTab ? right : left) += kCharWidth;
  }
}

bool IsBar(HWND hwnd) { return (ctl::StyleOf(hwnd) & MS_ACTIONBAR) != 0; }

}  // namespace

// The item's rectangle in the menu window (PM coordinates, y upwards): side by side in a bar
// and in a frame's min/max control, one under the other from the top in any other menu.
RECTL ItemRect(HWND hwnd, const Menu &m, size_t pos) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  RECTL r{0, 0, 0, 0};
  if (m.minmaxFrame) {  // the frame's buttons, side by side
    LONG bw = ctl::MinMaxButtonWidth(), x = static_cast<LONG>(pos) * bw;
    if (pos < m.items.size()) r = {x, 0, x + bw, swp.cy};
    return r;
  }
  if (IsBar(hwnd)) {
    LONG x = 0;
    for (size_t i = 0; i <= pos && i < m.items.size(); ++i) {
      LONG l, rt;
      TextWidths(m.items[i], l, rt);
      LONG w = l + rt + 2 * kMargin;
      if (i == pos) r = {x, 0, x + w, swp.cy};
      x += w;
    }
    return r;
  }
  LONG top = swp.cy;
  for (size_t i = 0; i <= pos && i < m.items.size(); ++i) {
    LONG h = ItemHeight(m.items[i]);
    if (i == pos) r = {0, top - h, swp.cx, top};
    top -= h;
  }
  return r;
}

namespace {

void SendToListener(HWND menu, ULONG msg, USHORT id, HWND hwndMenu) {
  if (HWND l = Listener(menu)) WinSendMsg(l, msg, MPFROMSHORT(id), MPFROMHWND(hwndMenu));
}

// Hides an open pull-down and everything open below it; the listener gets WM_MENUEND for each.
void HideTree(HWND sub, int depth = 0) {
  Menu *s = MenuOf(sub);
  if (s && s->openSub && depth < 32) {
    HWND below = s->openSub;
    s->openSub = NULLHANDLE;
    HideTree(below, depth + 1);
  }
  if ((s = MenuOf(sub))) s->selected = MIT_NONE;
  Found p = ParentItem(sub);
  USHORT id = p ? p.item().id : ctl::IdOf(sub);
  WinShowWindow(sub, FALSE);
  WinSetParent(sub, HWND_OBJECT, FALSE);
  SendToListener(sub, WM_MENUEND, id, sub);
}

// Shows the sub-menu of a found item beside it; another pull-down open from the same menu closes.
// A menu that is itself a closed pull-down is opened first, as the user would have to.
BOOL OpenSub(const Found &f, int depth = 0) {
  HWND sub = f.item().sub;
  USHORT id = f.item().id;
  if (!MenuOf(sub)) return FALSE;  // a sub-menu of another program is not opened from here
  if (Found p = ParentItem(f.hwnd); p && depth < 32 && p.menu->openSub != f.hwnd) {
    size_t pos = f.pos;
    if (!OpenSub(p, depth + 1)) return FALSE;
    Menu *again = MenuOf(f.hwnd);
    if (!again || pos >= again->items.size() || again->items[pos].sub != sub) return FALSE;
    return OpenSub(Found{f.hwnd, again, pos}, depth + 1);
  }
  Menu *m = f.menu;
  m->selected = static_cast<SHORT>(f.pos);
  WinInvalidateRect(f.hwnd, nullptr, FALSE);  // the item is drawn selected
  if (m->openSub == sub && WinIsWindowVisible(sub)) return TRUE;
  if (m->openSub) {
    HWND old = m->openSub;
    m->openSub = NULLHANDLE;
    HideTree(old);
    // The listener heard of it and may have changed the menus: look again.
    m = MenuOf(f.hwnd);
    if (!m || f.pos >= m->items.size() || m->items[f.pos].sub != sub) return FALSE;
  }
  Menu *s = MenuOf(sub);
  if (!s) return FALSE;
  RefreshSysMenu(*s);  // a system menu's pull-down shows, and is moved in, as its frame is now
  RECTL r = ItemRect(f.hwnd, *m, f.pos);
  POINTL corner = IsBar(f.hwnd) ? POINTL{r.xLeft, r.yBottom} : POINTL{r.xRight, r.yTop};
  WinMapWindowPoints(f.hwnd, HWND_DESKTOP, &corner, 1);
  LONG cx, cy;
  MeasureMenu(sub, *s, cx, cy);
  WinSetParent(sub, HWND_DESKTOP, FALSE);
  WinSetWindowPos(sub, HWND_TOP, corner.x, corner.y - cy, cx, cy,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  if (Menu *again = MenuOf(f.hwnd)) again->openSub = sub;
  SendToListener(f.hwnd, WM_INITMENU, id, sub);
  return TRUE;
}

}  // namespace

void MeasureMenu(HWND hwnd, const Menu &m, LONG &cx, LONG &cy) {
  cx = cy = 0;
  if (IsBar(hwnd)) {
    for (const Item &it : m.items) {
      LONG l, r;
      TextWidths(it, l, r);
      cx += l + r + 2 * kMargin;
    }
    cy = m.items.empty() ? 0 : ItemHeight(m.items.front());
    return;
  }
  LONG left = 0, right = 0;
  for (const Item &it : m.items) {
    LONG l, r;
    TextWidths(it, l, r);
    left = std::max(left, l);
    right = std::max(right, r);
    cy += ItemHeight(it);
  }
  cx = left + (right ? right + kMargin : 0) + 2 * kMargin;
}

void CloseMenus(HWND hwnd, bool dismiss) {
  HWND from = dismiss ? RootMenu(hwnd) : hwnd;
  Menu *m = MenuOf(from);
  if (!m) return;
  if (m->openSub) {
    HWND sub = m->openSub;
    m->openSub = NULLHANDLE;
    HideTree(sub);
  }
  // A bar or pull-down that closes, and the root of a menu that has ended: nothing selected now.
  if (m->selected != MIT_NONE && (dismiss || !m->popup)) {
    m->selected = MIT_NONE;
    WinInvalidateRect(from, nullptr, FALSE);
  }
  if (dismiss) EndMode(from, true);
  if (!dismiss || !(m = MenuOf(from)) || !m->popup) return;
  m->popup = false;
  HWND home = m->home ? m->home : HWND_OBJECT;
  WinShowWindow(from, FALSE);
  if (home != WinQueryDesktopWindow(0, 0) && WinIsWindow(NULLHANDLE, home) &&
      WinQueryWindow(from, QW_PARENT) != home)
    WinSetParent(from, home, FALSE);
  else if (!WinIsWindow(NULLHANDLE, home))
    WinSetParent(from, HWND_OBJECT, FALSE);
  SendToListener(from, WM_MENUEND, ctl::IdOf(from), from);
}

BOOL SelectItem(const Found &f, bool dismissed, bool byPointer) {
  const Item &it = f.item();
  if (!IsValid(f)) return FALSE;  // a disabled item neither opens nor is chosen
  if ((it.style & MIS_SUBMENU) && it.sub) return OpenSub(f);
  // Copies: the owner may change the menu while it handles the messages below.
  HWND menu = f.hwnd;
  USHORT id = it.id, style = it.style, attr = it.attr;
  f.menu->selected = static_cast<SHORT>(f.pos);
  WinInvalidateRect(menu, nullptr, FALSE);
  HWND listener = Listener(menu);
  if (listener) WinSendMsg(listener, WM_MENUSELECT, MPFROM2SHORT(id, dismissed), MPFROMHWND(menu));
  if (!dismissed) return TRUE;
  if (!(attr & MIA_NODISMISS)) CloseMenus(menu, true);
  if (Menu *m = MenuOf(menu); m && !(attr & MIA_NODISMISS)) {
    m->selected = MIT_NONE;
    WinInvalidateRect(menu, nullptr, FALSE);
  }
  ULONG msg = (style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND : (style & MIS_HELP) ? WM_HELP : WM_COMMAND;
  if (listener) WinPostMsg(listener, msg, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, byPointer));
  return TRUE;
}

}  // namespace ctl::menu

using namespace ctl::menu;

extern "C" BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y,
                             LONG idItem, ULONG fs) {
  Menu *m = MenuOf(hwndMenu);
  if (!m || !ctl::IsClass(hwndMenu, WC_MENU) || !hwndOwner || !WinIsWindow(NULLHANDLE, hwndOwner))
    return FALSE;
  if (m->popup) CloseMenus(hwndMenu, true);
  if (!(m = MenuOf(hwndMenu))) return FALSE;
  HWND parent = WinQueryWindow(hwndMenu, QW_PARENT);
  POINTL pt{x, y};
  if (hwndParent && hwndParent != HWND_DESKTOP)
    WinMapWindowPoints(hwndParent, HWND_DESKTOP, &pt, 1);
  LONG cx, cy;
  MeasureMenu(hwndMenu, *m, cx, cy);
  // The point is the upper left corner; with PU_POSITIONONITEM the middle of item idItem.
  LONG left = pt.x, top = pt.y;
  if (fs & PU_POSITIONONITEM) {
    LONG above = 0;
    for (const Item &it : m->items) {
      LONG h = it.style & MIS_SEPARATOR
                   ? 6
                   : std::max<LONG>(WinQuerySysValue(HWND_DESKTOP, SV_CYMENU), 1);
      if (it.id == static_cast<USHORT>(idItem)) {
        above += h / 2;
        break;
      }
      above += h;
    }
    top = pt.y + above;
    left = pt.x - 4;
  }
  LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN),
       sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  if (fs & PU_HCONSTRAIN) left = std::clamp<LONG>(left, 0, std::max<LONG>(sx - cx, 0));
  if (fs & PU_VCONSTRAIN) top = std::clamp<LONG>(top, std::min<LONG>(cy, sy), sy);
  m->home = parent;
  WinSetOwner(hwndMenu, hwndOwner);
  if (parent != WinQueryDesktopWindow(0, 0)) WinSetParent(hwndMenu, HWND_DESKTOP, FALSE);
  if (!(m = MenuOf(hwndMenu))) return FALSE;
  m->popup = true;
  m->selected = MIT_NONE;
  WinSetWindowPos(hwndMenu, HWND_TOP, left, top - cy, cx, cy,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  WinSendMsg(hwndOwner, WM_INITMENU, MPFROMSHORT(ctl::IdOf(hwndMenu)), MPFROMHWND(hwndMenu));
  if ((fs & PU_SELECTITEM) && (m = MenuOf(hwndMenu))) {
    Found f = FindItem(hwndMenu, static_cast<USHORT>(idItem), false);
    if (f) f.menu->selected = static_cast<SHORT>(f.pos);
  }
  // The pop-up tracks the pointer, and with PU_KEYBOARD takes the keys, until it is dismissed.
  if (MenuOf(hwndMenu)) EnterMode(hwndMenu, WinQueryFocus(HWND_DESKTOP), (fs & PU_KEYBOARD) != 0);
  return TRUE;
}
