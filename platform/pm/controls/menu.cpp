/*
 * menu.cpp: the menu class "#4". A menu window holds its items (style, attribute, id, sub-menu
 * window, handle, text) and answers the MM_ messages on them: insert, delete and remove, query
 * and set an item, its text and its attributes, count, position and id of each other, validity,
 * and selection, which menumode.cpp carries out (opening pull-downs, choosing an item, the
 * owner's WM_INITMENU / WM_MENUSELECT / WM_COMMAND / WM_MENUEND). Messages that take "include
 * sub-menus" look through the sub-menus too, depth first, after the menu's own items. A menu
 * bar (MS_ACTIONBAR) is a child of its frame (FID_MENU); a sub-menu is a hidden child of
 * HWND_OBJECT owned by the menu above it, and a top-level "#4" of the desktop while it is open.
 * The pull-down of a system menu takes the enabled state of its items from its frame whenever
 * it is asked.
 *
 * Drawing is in menupaint.cpp.
 *
 * The keyboard and the mouse (menu mode, keys, clicks, dragging across items, a click outside)
 * are in menuinput.cpp. A frame's min/max control is a menu too (minmax.cpp).
 *
 * Not handled yet: MIS_BITMAP / MIS_OWNERDRAW contents, MM_QUERYITEMRECT,
 * MIS_MULTMENU and MS_CONDITIONALCASCADE.
 */
#include "menupriv.h"

#include <algorithm>
#include <cstring>

#include "sysclass.h"

namespace ctl::menu {
namespace {

constexpr int kMaxDepth = 32;  // sub-menu nesting looked through (a cycle stops there)

Found FindIn(HWND hwnd, USHORT id, bool deep, int depth) {
  Menu *m = MenuOf(hwnd);
  if (!m || depth > kMaxDepth) return {};
  RefreshSysMenu(*m);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].id == id) return {hwnd, m, i};
  if (!deep) return {};
  for (size_t i = 0; i < m->items.size(); ++i) {
    HWND sub = m->items[i].sub;
    if (!sub) continue;
    if (Found f = FindIn(sub, id, true, depth + 1)) return f;
    if (!MenuOf(hwnd)) return {};  // gone while looking (a sub-menu's owner destroyed it)
  }
  return {};
}

SHORT Short(size_t n) { return static_cast<SHORT>(std::min<size_t>(n, 0x7FFF)); }

MRESULT Bool(bool b) { return MRFROMLONG(b ? TRUE : FALSE); }

// MM_INSERTITEM: the item at its iPosition (MIT_END: at the end); a sub-menu becomes a hidden
// object window owned by this menu.
MRESULT Insert(HWND hwnd, Menu &m, const MENUITEM *mi, PCSZ text) {
  if (!mi) return MRFROMSHORT(MIT_ERROR);
  Item it;
  it.style = mi->afStyle;
  it.attr = mi->afAttribute;
  it.id = mi->id;
  it.hItem = mi->hItem;
  if ((mi->afStyle & MIS_SUBMENU) && mi->hwndSubMenu && WinIsWindow(NULLHANDLE, mi->hwndSubMenu)) {
    it.sub = mi->hwndSubMenu;
    if (it.sub == hwnd) return MRFROMSHORT(MIT_ERROR);
    WinSetOwner(it.sub, hwnd);
    if (WinQueryWindow(it.sub, QW_PARENT) != WinQueryObjectWindow(HWND_DESKTOP))
      WinSetParent(it.sub, HWND_OBJECT, FALSE);
  }
  if (text && !(mi->afStyle & (MIS_SEPARATOR | MIS_BITMAP | MIS_OWNERDRAW))) it.text = text;
  size_t pos = (mi->iPosition < 0 || static_cast<size_t>(mi->iPosition) > m.items.size())
                   ? m.items.size()
                   : static_cast<size_t>(mi->iPosition);
  if (m.items.size() >= 0x7FFF) return MRFROMSHORT(MIT_MEMERROR);
  m.items.insert(m.items.begin() + static_cast<long>(pos), std::move(it));
  if (m.selected != MIT_NONE && static_cast<size_t>(m.selected) >= pos) ++m.selected;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMSHORT(Short(pos));
}

// MM_DELETEITEM / MM_REMOVEITEM: the item goes; with destroy its sub-menu window too.
MRESULT Remove(HWND hwnd, USHORT id, bool deep, bool destroy) {
  Found f = FindItem(hwnd, id, deep);
  if (f && f.item().sub && f.menu->openSub == f.item().sub) {
    // Its pull-down closes first; the owner hears of it and may change the menu.
    CloseMenus(f.hwnd, false);
    f = FindItem(hwnd, id, deep);
  }
  if (!f) return MRFROMSHORT(Short(MenuOf(hwnd) ? MenuOf(hwnd)->items.size() : 0));
  HWND sub = f.item().sub;
  if (f.menu->selected != MIT_NONE) {
    if (static_cast<size_t>(f.menu->selected) == f.pos)
      f.menu->selected = MIT_NONE;
    else if (static_cast<size_t>(f.menu->selected) > f.pos)
      --f.menu->selected;
  }
  f.menu->items.erase(f.menu->items.begin() + static_cast<long>(f.pos));
  WinInvalidateRect(f.hwnd, nullptr, FALSE);
  if (sub && destroy && IsOwnWindow(sub)) WinDestroyWindow(sub);
  Menu *m = MenuOf(hwnd);
  return MRFROMSHORT(Short(m ? m->items.size() : 0));
}

MRESULT QueryItem(HWND hwnd, USHORT id, bool deep, MENUITEM *out) {
  Found f = FindItem(hwnd, id, deep);
  if (!f || !out) return Bool(false);
  const Item &it = f.item();
  out->iPosition = Short(f.pos);
  out->afStyle = it.style;
  out->afAttribute = it.attr;
  out->id = it.id;
  out->hwndSubMenu = it.sub;
  out->hItem = it.hItem;
  return Bool(true);
}

MRESULT SetItem(HWND hwnd, bool deep, const MENUITEM *mi) {
  if (!mi) return Bool(false);
  Found f = FindItem(hwnd, mi->id, deep);
  if (!f) return Bool(false);
  Item &it = f.item();
  it.style = mi->afStyle;
  it.attr = mi->afAttribute;
  it.hItem = mi->hItem;
  HWND sub = (mi->afStyle & MIS_SUBMENU) ? mi->hwndSubMenu : NULLHANDLE;
  if (sub != it.sub) {
    if (sub && (sub == f.hwnd || !WinIsWindow(NULLHANDLE, sub))) return Bool(false);
    it.sub = sub;
    if (sub) WinSetOwner(sub, f.hwnd);
  }
  WinInvalidateRect(f.hwnd, nullptr, FALSE);
  return Bool(true);
}

// MM_QUERYITEMTEXT: at most cbMax - 1 bytes and the terminating zero; returns the bytes copied.
MRESULT QueryText(HWND hwnd, USHORT id, SHORT cbMax, PCHAR buf) {
  Found f = FindItem(hwnd, id, true);
  if (!f || !buf || cbMax <= 0) return MRFROMSHORT(0);
  const std::string &t = f.item().text;
  size_t n = std::min(t.size(), static_cast<size_t>(cbMax) - 1);
  std::memcpy(buf, t.data(), n);
  buf[n] = 0;
  return MRFROMSHORT(Short(n));
}

MRESULT SetAttr(HWND hwnd, USHORT id, bool deep, USHORT mask, USHORT data) {
  Found f = FindItem(hwnd, id, deep);
  if (!f) return Bool(false);
  Item &it = f.item();
  USHORT attr = static_cast<USHORT>((it.attr & ~mask) | (data & mask));
  if (attr != it.attr) {
    it.attr = attr;
    WinInvalidateRect(f.hwnd, nullptr, FALSE);
  }
  return Bool(true);
}

void Destroy(HWND hwnd, Menu &m) {
  // Pull-downs that are open close with their menu; sub-menus are destroyed with it (they are
  // object windows nobody else would destroy).
  EndMode(hwnd, false);  // the focus is not given back into a window that goes
  if (m.openSub || m.popup) CloseMenus(hwnd, true);
  std::vector<HWND> subs;
  for (const Item &it : m.items)
    if (it.sub && IsOwnWindow(it.sub)) subs.push_back(it.sub);
  m.items.clear();
  for (HWND sub : subs) WinDestroyWindow(sub);
}

MRESULT EXPENTRY MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto m = ctl::Record<Menu>(hwnd, msg);
  if (!m) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  if (m->minmaxFrame && msg != WM_DESTROY) RefreshMinMax(hwnd, *m);
  USHORT id = SHORT1FROMMP(mp1);
  bool deep = SHORT2FROMMP(mp1) != 0;
  switch (msg) {
    case WM_DESTROY: Destroy(hwnd, *m); return MRFROMLONG(0);
    case MM_INSERTITEM:
      return Insert(hwnd, *m, static_cast<const MENUITEM *>(PVOIDFROMMP(mp1)),
                    static_cast<PCSZ>(PVOIDFROMMP(mp2)));
    case MM_DELETEITEM: return Remove(hwnd, id, deep, true);
    case MM_REMOVEITEM: return Remove(hwnd, id, deep, false);
    case MM_QUERYITEM: return QueryItem(hwnd, id, deep, static_cast<MENUITEM *>(PVOIDFROMMP(mp2)));
    case MM_SETITEM: return SetItem(hwnd, deep, static_cast<const MENUITEM *>(PVOIDFROMMP(mp2)));
    case MM_QUERYITEMCOUNT: return MRFROMSHORT(Short(m->items.size()));
    case MM_ITEMIDFROMPOSITION: {
      SHORT pos = SHORT1FROMMP(mp1);
      if (pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return MRFROMSHORT(MID_ERROR);
      return MRFROMSHORT(m->items[static_cast<size_t>(pos)].id);
    }
    case MM_ITEMPOSITIONFROMID: {
      Found f = FindItem(hwnd, id, deep);
      return MRFROMSHORT(f ? Short(f.pos) : MIT_NONE);
    }
    case MM_QUERYITEMTEXT:
      return QueryText(hwnd, id, static_cast<SHORT>(SHORT2FROMMP(mp1)),
                       static_cast<PCHAR>(PVOIDFROMMP(mp2)));
    case MM_QUERYITEMTEXTLENGTH: {
      Found f = FindItem(hwnd, id, true);
      return MRFROMSHORT(f ? Short(f.item().text.size()) : 0);
    }
    case MM_SETITEMTEXT: {
      Found f = FindItem(hwnd, id, true);
      if (!f) return Bool(false);
      auto *text = static_cast<PCSZ>(PVOIDFROMMP(mp2));
      f.item().text = text ? text : "";
      WinInvalidateRect(f.hwnd, nullptr, FALSE);
      return Bool(true);
    }
    case MM_SETITEMHANDLE: {
      Found f = FindItem(hwnd, id, true);
      if (!f) return Bool(false);
      f.item().hItem = LONGFROMMP(mp2);
      return Bool(true);
    }
    case MM_QUERYITEMATTR: {
      Found f = FindItem(hwnd, id, deep);
      if (!f) return MRFROMSHORT(0);
      // The highlighted item (selected by the mouse, the keyboard or MM_SELECTITEM) is MIA_HILITED.
      USHORT attr = f.item().attr;
      if (f.menu->selected == static_cast<SHORT>(f.pos)) attr |= MIA_HILITED;
      return MRFROMSHORT(static_cast<USHORT>(attr & SHORT1FROMMP(mp2)));
    }
    case MM_SETITEMATTR: return SetAttr(hwnd, id, deep, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case MM_ISITEMVALID: {
      Found f = FindItem(hwnd, id, deep);
      return Bool(f && IsValid(f));
    }
    case MM_SELECTITEM: {
      if (static_cast<SHORT>(id) == MIT_NONE) {
        CloseMenus(hwnd, false);
        m->selected = MIT_NONE;
        return Bool(true);
      }
      Found f = FindItem(hwnd, id, deep);
      if (f && (f.item().style & MIS_SUBMENU) && f.item().sub && IsValid(f)) {
        // A pull-down opened this way is the user's as one opened by a press: the shown bar or
        // system menu goes into menu mode first, so that keys, Esc and a press outside reach it.
        HWND root = RootMenu(f.hwnd);
        Menu *rm = MenuOf(root);
        if (rm && !rm->mode && !rm->popup && WinIsWindowVisible(root)) {
          EnterMode(root, WinQueryFocus(HWND_DESKTOP), true);
          f = FindItem(hwnd, id, deep);
        }
      }
      return Bool(f && SelectItem(f, SHORT2FROMMP(mp2) != 0));
    }
    case MM_QUERYSELITEMID: {
      for (HWND h = hwnd; Menu *cur = MenuOf(h);) {
        if (cur->selected == MIT_NONE || static_cast<size_t>(cur->selected) >= cur->items.size())
          break;
        const Item &it = cur->items[static_cast<size_t>(cur->selected)];
        if (!SHORT2FROMMP(mp1) || !it.sub || h == it.sub || !MenuOf(it.sub) ||
            MenuOf(it.sub)->selected == MIT_NONE)
          return MRFROMSHORT(it.id);
        h = it.sub;
      }
      return MRFROMSHORT(MIT_NONE);
    }
    case MM_STARTMENUMODE: return Bool(StartMenuMode(hwnd, SHORT1FROMMP(mp1) != 0));
    case MM_ENDMENUMODE: CloseMenus(hwnd, SHORT1FROMMP(mp1) != 0); return Bool(true);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON2DOWN:
    case WM_BUTTON2UP:
    case WM_BUTTON2DBLCLK:
    case WM_BUTTON3DOWN:
    case WM_BUTTON3UP:
    case WM_BUTTON3DBLCLK: return MenuButton(hwnd, msg, mp1);
    case WM_MOUSEMOVE: MenuMove(hwnd, mp1); break;  // the default sets the pointer
    case WM_CHAR: return MenuKey(hwnd, mp1, mp2);
    case WM_TRANSLATEACCEL:
      // In menu mode the keys are the menu's: no accelerator table sees them.
      if (m->mode) return Bool(false);
      break;
    case WM_SETFOCUS: MenuFocus(hwnd, SHORT1FROMMP(mp2) != 0); break;
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_MENU);
    case WM_PAINT: PaintMenu(hwnd); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

Menu *MenuOf(HWND hwnd) {
  if (!hwnd || !IsOwnWindow(hwnd)) return nullptr;
  return ctl::StateOf<Menu>(hwnd);
}

Found FindItem(HWND hwnd, USHORT id, bool deep) { return FindIn(hwnd, id, deep, 0); }

Found ParentItem(HWND hwnd) {
  HWND owner = OwnerOf(hwnd);
  Menu *m = owner != hwnd ? MenuOf(owner) : nullptr;
  if (!m) return {};
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].sub == hwnd) return {owner, m, i};
  return {};
}

HWND RootMenu(HWND hwnd) {
  HWND h = hwnd;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Found p = ParentItem(h);
    if (!p) break;
    h = p.hwnd;
  }
  return h;
}

HWND Listener(HWND hwnd) { return OwnerOf(RootMenu(hwnd)); }

bool IsValid(const Found &f) {
  const Item &it = f.item();
  if ((it.attr & MIA_DISABLED) || (it.style & (MIS_SEPARATOR | MIS_STATIC))) return false;
  HWND h = f.hwnd;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Found p = ParentItem(h);
    if (!p) return true;
    if (p.item().attr & MIA_DISABLED) return false;
    h = p.hwnd;
  }
  return true;
}

}  // namespace ctl::menu

PLAT_SYSTEM_CLASS(menu, WC_MENU, ctl::menu::MenuWndProc, CS_PARENTCLIP | CS_SYNCPAINT | CS_SAVEBITS,
                  ctl::kStateWords);
