/*
 * menuinput.cpp: the keyboard and the pointer in menus. Menu mode: a root menu (a frame's menu bar
 * or system menu, a pop-up) that F10, a lone Alt, Alt+Space, Alt and a mnemonic, a press on one of
 * its items, MM_SELECTITEM opening a pull-down of it or WinPopupMenu started takes the focus and
 * the pointer (WinSetCapture) until the menu ends; then the focus goes back to the window that had
 * it. Every key goes to the root and works on the innermost open level: in a bar the arrows across
 * move the highlight, Down and Enter open the highlighted item's pull-down; in a pull-down the
 * arrows up and down move it, Enter chooses (or opens a cascade), Right opens a cascade or moves to
 * the next bar item, Left closes a cascade or moves to the previous bar item; Esc closes the
 * innermost pull-down, and at the bar, like F10 or a lone Alt, ends the menu. A frame's menu bar
 * and system menu make one ring for the arrows across. A letter picks the item with that mnemonic.
 * Moves skip separators, static and disabled items. Clicks while the pointer is captured go to the
 * open menu window under them; a press outside every open menu window ends the menu, chooses
 * nothing, and is not passed on (its release neither); a double click on the system menu closes the
 * window. With button 1 held the highlight follows the pointer across the items of the bar, the
 * pull-downs, cascades and pop-ups, opening the pull-down of an item it reaches; the release on an
 * item chooses it, on an item with a pull-down leaves that open, outside the menus ends the menu.
 * A key or a click chooses through SelectItem, the path of MM_SELECTITEM.
 */
#include "menupriv.h"

#include <cctype>

namespace ctl::menu {
namespace {

constexpr int kMaxDepth = 32;

bool Navigable(const Item &it) {
  return !(it.style & (MIS_SEPARATOR | MIS_STATIC)) && !(it.attr & MIA_DISABLED);
}

// The next navigable position after `from` in direction dir (+1, -1), wrapping; from MIT_NONE
// the first (or the last). MIT_NONE when there is none.
SHORT Step(const Menu &m, SHORT from, int dir) {
  long n = static_cast<long>(m.items.size());
  if (!n) return MIT_NONE;
  long at = (from == MIT_NONE || from >= n) ? (dir > 0 ? -1 : n) : from;
  for (long k = 0; k < n; ++k) {
    at = (at + dir + n) % n;
    if (Navigable(m.items[static_cast<size_t>(at)])) return static_cast<SHORT>(at);
  }
  return MIT_NONE;
}

void Highlight(HWND hwnd, SHORT pos) {
  Menu *m = MenuOf(hwnd);
  if (!m || m->selected == pos) return;
  m->selected = pos;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

bool HasSub(const Menu &m, SHORT pos) {
  if (pos < 0 || static_cast<size_t>(pos) >= m.items.size()) return false;
  const Item &it = m.items[static_cast<size_t>(pos)];
  return (it.style & MIS_SUBMENU) && it.sub;
}

// The innermost open level of a root menu: the last visible pull-down open below it.
HWND Innermost(HWND root) {
  HWND h = root;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    Menu *m = MenuOf(h);
    if (!m || !m->openSub || !MenuOf(m->openSub) || !WinIsWindowVisible(m->openSub)) break;
    h = m->openSub;
  }
  return h;
}

// Item pos of hwnd taken from the keyboard: its sub-menu opens with the first navigable item
// highlighted; another item is chosen. A disabled item does neither.
void Take(HWND hwnd, SHORT pos) {
  Menu *m = MenuOf(hwnd);
  if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return;
  Found f{hwnd, m, static_cast<size_t>(pos)};
  if (!IsValid(f)) return;
  if (!HasSub(*m, pos)) {
    SelectItem(f, true);
    return;
  }
  HWND sub = f.item().sub;
  if (!SelectItem(f, false)) return;
  if (Menu *s = MenuOf(sub)) Highlight(sub, Step(*s, MIT_NONE, 1));
}

// Closes what is open below hwnd; hwnd keeps its highlighted item.
void CloseBelow(HWND hwnd) {
  Menu *m = MenuOf(hwnd);
  if (!m) return;
  SHORT keep = m->selected;
  CloseMenus(hwnd, false);
  Highlight(hwnd, keep);
}

// The position of the first item whose "~" marks ch (case-free), or MIT_NONE.
SHORT MnemonicPos(const Menu &m, USHORT ch) {
  if (!ch || ch > 0xFF) return MIT_NONE;
  int want = std::toupper(static_cast<unsigned char>(ch));
  for (size_t i = 0; i < m.items.size(); ++i) {
    const std::string &t = m.items[i].text;
    if (m.items[i].style & (MIS_SEPARATOR | MIS_STATIC)) continue;
    for (size_t k = 0; k + 1 < t.size() && t[k] != '\t'; ++k)
      if (t[k] == '~' && std::toupper(static_cast<unsigned char>(t[k + 1])) == want)
        return static_cast<SHORT>(i);
  }
  return MIT_NONE;
}

// The frame's other root menu (its system menu for its menu bar and the other way round) when
// it has an item to go to.
HWND Neighbour(HWND root) {
  USHORT id = ctl::IdOf(root);
  if (id != FID_MENU && id != FID_SYSMENU) return NULLHANDLE;
  HWND frame = WinQueryWindow(root, QW_PARENT);
  if (!frame || !ctl::IsClass(frame, WC_FRAME)) return NULLHANDLE;
  HWND other = WinWindowFromID(frame, id == FID_MENU ? FID_SYSMENU : FID_MENU);
  Menu *o = MenuOf(other);
  return o && !o->popup && Step(*o, MIT_NONE, 1) != MIT_NONE ? other : NULLHANDLE;
}

// Menu mode goes from one root to the other (the system menu and the bar): the new one gets its
// first (dir > 0) or last navigable item highlighted (with open, its pull-down open) and the
// window to give the focus back to.
void Transfer(HWND from, HWND to, int dir, bool open) {
  Menu *fm = MenuOf(from);
  if (!fm) return;
  HWND back = fm->focusBack;
  EndMode(from, false);
  CloseMenus(from, true);
  Menu *tm = MenuOf(to);
  if (!tm) return;
  EnterMode(to, back, true);
  if (!(tm = MenuOf(to))) return;
  SHORT pos = Step(*tm, MIT_NONE, dir);
  Highlight(to, pos);
  if (open && HasSub(*tm, pos)) Take(to, pos);
}

// Left or Right at the level of a bar (open: a pull-down of it was open, the new item's opens).
void Across(HWND root, int dir, bool open) {
  Menu *m = MenuOf(root);
  if (!m) return;
  SHORT from = m->selected, to = Step(*m, from, dir);
  if (to == MIT_NONE) return;
  bool wrapped = from != MIT_NONE && (dir > 0 ? to <= from : to >= from);
  if (HWND other = wrapped ? Neighbour(root) : NULLHANDLE) {
    Transfer(root, other, dir, open);
    return;
  }
  if (to == from) return;  // no other item to go to: what is open stays as it is
  if (open && HasSub(*m, to)) {
    Take(root, to);
    return;
  }
  CloseMenus(root, false);
  Highlight(root, to);
}

// WM_CHAR of a root menu in menu mode: every key is the menu's.
MRESULT ModeKey(HWND root, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  USHORT vk = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0, ch = SHORT1FROMMP(mp2);
  bool shifts = (fs & (KC_SHIFT | KC_CTRL | KC_ALT)) != 0;
  if (fs & KC_KEYUP) {
    if ((fs & KC_LONEKEY) && vk == VK_ALT) CloseMenus(root, true);
    return MRFROMLONG(TRUE);
  }
  Menu *rm = MenuOf(root);
  HWND cur = Innermost(root);
  Menu *m = MenuOf(cur);
  if (!rm || !m) return MRFROMLONG(TRUE);
  bool bar = cur == root && !rm->popup;  // items side by side, or the system menu's one item
  SHORT sel = m->selected;
  switch (vk) {
    case VK_F10:
      if (!shifts) CloseMenus(root, true);
      return MRFROMLONG(TRUE);
    case VK_ESC:
      if (cur == root)
        CloseMenus(root, true);
      else if (Found p = ParentItem(cur))
        CloseBelow(p.hwnd);
      return MRFROMLONG(TRUE);
    case VK_LEFT:
    case VK_RIGHT: {
      int dir = vk == VK_RIGHT ? 1 : -1;
      Found p = ParentItem(cur);
      if (bar)
        Across(root, dir, false);
      else if (dir > 0 && HasSub(*m, sel))
        Take(cur, sel);
      else if (dir < 0 && p && (p.hwnd != root || rm->popup))
        CloseBelow(p.hwnd);  // a cascade closes
      else if (!rm->popup)
        Across(root, dir, true);
      return MRFROMLONG(TRUE);
    }
    case VK_UP:
    case VK_DOWN:
      if (!bar)
        Highlight(cur, Step(*m, sel, vk == VK_DOWN ? 1 : -1));
      else if (vk == VK_DOWN && HasSub(*m, sel))
        Take(cur, sel);
      return MRFROMLONG(TRUE);
    case VK_ENTER:
    case VK_NEWLINE:
      if (sel != MIT_NONE) Take(cur, sel);
      return MRFROMLONG(TRUE);
  }
  if (ch && !(fs & KC_CTRL) && (!vk || vk == VK_SPACE))
    if (SHORT pos = MnemonicPos(*m, ch); pos != MIT_NONE) {
      Highlight(cur, pos);
      Take(cur, pos);
    }
  return MRFROMLONG(TRUE);
}

// The open menu window of root's menu (root and the pull-downs open below it, the innermost
// first) that holds a point of the desktop.
HWND OpenWindowAt(HWND root, POINTL pt) {
  HWND chain[kMaxDepth + 1];
  int n = 0;
  for (HWND h = root; h && n <= kMaxDepth;) {
    Menu *m = MenuOf(h);
    if (!m || !WinIsWindowVisible(h)) break;
    chain[n++] = h;
    h = m->openSub;
  }
  for (int i = n - 1; i >= 0; --i) {
    RECTL r{};
    WinQueryWindowRect(chain[i], &r);
    WinMapWindowPoints(chain[i], HWND_DESKTOP, reinterpret_cast<POINTL *>(&r), 2);
    if (pt.x >= r.xLeft && pt.x < r.xRight && pt.y >= r.yBottom && pt.y < r.yTop) return chain[i];
  }
  return NULLHANDLE;
}

// The item under a point of the menu window (window coordinates), or nothing.
Found ItemAt(HWND hwnd, Menu &m, POINTL pt) {
  for (size_t i = 0; i < m.items.size(); ++i) {
    RECTL r = ItemRect(hwnd, m, i);
    if (pt.x >= r.xLeft && pt.x < r.xRight && pt.y >= r.yBottom && pt.y < r.yTop)
      return Found{hwnd, &m, i};
  }
  return Found{};
}

// A press of button 1 on a menu window: an enabled item with a sub-menu opens it (a root menu
// goes into menu mode first); a press on the bar item whose pull-down is open ends the menu.
void Press(HWND hwnd, POINTL pt) {
  Menu *m = MenuOf(hwnd);
  Found f = m ? ItemAt(hwnd, *m, pt) : Found{};
  if (!f || !HasSub(*m, static_cast<SHORT>(f.pos)) || !IsValid(f)) return;
  HWND root = RootMenu(hwnd);
  Menu *rm = MenuOf(root);
  if (hwnd == root && !m->popup && m->openSub == f.item().sub && WinIsWindowVisible(m->openSub)) {
    CloseMenus(root, true);
    return;
  }
  if (rm && !rm->mode && !rm->popup) {
    size_t pos = f.pos;
    EnterMode(root, WinQueryFocus(HWND_DESKTOP), true);
    if (!(m = MenuOf(hwnd)) || pos >= m->items.size()) return;
    f = Found{hwnd, m, pos};
  }
  SelectItem(f, false);
}

// The release of button 1: an item without a sub-menu is chosen.
void Release(HWND hwnd, POINTL pt) {
  Menu *m = MenuOf(hwnd);
  Found f = m ? ItemAt(hwnd, *m, pt) : Found{};
  if (f && !(f.item().style & MIS_SUBMENU)) SelectItem(f, true, true);
}

// Button 1 held in menu mode, the pointer at pt of the root: the item under it is highlighted
// and a pull-down under it opens (the one open from the same level closes), in the bar, a
// pull-down, a pop-up or a cascade. Off the items (a separator, a disabled item, outside the
// open menus) the innermost pull-down keeps nothing highlighted; the bar keeps its item.
void Drag(HWND root, POINTL pt) {
  Menu *rm = MenuOf(root);
  if (!rm) return;
  POINTL desk = pt;
  WinMapWindowPoints(root, HWND_DESKTOP, &desk, 1);
  HWND target = OpenWindowAt(root, desk);
  if (!target) {
    HWND cur = Innermost(root);
    if (cur != root || rm->popup) Highlight(cur, MIT_NONE);
    return;
  }
  Menu *t = MenuOf(target);
  if (!t) return;
  POINTL local = desk;
  WinMapWindowPoints(HWND_DESKTOP, target, &local, 1);
  Found f = ItemAt(target, *t, local);
  if (!f || !IsValid(f)) {
    if (target != root || rm->popup) {
      CloseMenus(target, false);
      Highlight(target, MIT_NONE);
    }
    return;
  }
  size_t pos = f.pos;
  if (HasSub(*t, static_cast<SHORT>(pos))) {
    SelectItem(f, false);  // opens it; nothing happens when it is open
    return;
  }
  if (t->selected == static_cast<SHORT>(pos) && !t->openSub) return;
  CloseMenus(target, false);
  if ((t = MenuOf(target)) && pos < t->items.size()) SelectItem(Found{target, t, pos}, false);
}

}  // namespace

void EnterMode(HWND root, HWND back, bool takeFocus) {
  Menu *m = MenuOf(root);
  if (!m || m->mode) return;
  m->mode = true;
  m->eatUp = false;
  m->pressed = MIT_NONE;
  m->focusBack = back;
  if (!m->popup)
    if (HWND l = Listener(root))
      WinSendMsg(l, WM_INITMENU, MPFROMSHORT(ctl::IdOf(root)), MPFROMHWND(root));
  if (!(m = MenuOf(root)) || !m->mode) return;
  if (takeFocus && WinQueryFocus(HWND_DESKTOP) != root) WinSetFocus(HWND_DESKTOP, root);
  if ((m = MenuOf(root)) && m->mode) WinSetCapture(HWND_DESKTOP, root);
}

void EndMode(HWND root, bool giveFocusBack) {
  Menu *m = MenuOf(root);
  if (!m || !m->mode) return;
  m->mode = false;
  HWND back = m->focusBack;
  m->focusBack = NULLHANDLE;
  if (!m->eatUp && WinQueryCapture(HWND_DESKTOP) == root) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (giveFocusBack && WinQueryFocus(HWND_DESKTOP) == root) {
    if (!back || back == root || !WinIsWindow(NULLHANDLE, back)) back = Listener(root);
    if (back && WinIsWindow(NULLHANDLE, back)) WinSetFocus(HWND_DESKTOP, back);
  }
  if ((m = MenuOf(root)) && !m->popup)
    if (HWND l = Listener(root))
      WinSendMsg(l, WM_MENUEND, MPFROMSHORT(ctl::IdOf(root)), MPFROMHWND(root));
}

BOOL StartMenuMode(HWND hwnd, bool showSub) {
  Menu *m = MenuOf(hwnd);
  if (!m) return FALSE;
  if (m->mode) return TRUE;
  SHORT first = Step(*m, MIT_NONE, 1);
  if (first == MIT_NONE) return FALSE;  // nothing to highlight: the keys stay where they were
  EnterMode(hwnd, WinQueryFocus(HWND_DESKTOP), true);
  if (!(m = MenuOf(hwnd)) || !m->mode) return FALSE;
  Highlight(hwnd, first);
  if (showSub && HasSub(*m, first)) Take(hwnd, first);
  return TRUE;
}

MRESULT MenuKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  Menu *m = MenuOf(hwnd);
  if (m && m->mode) return ModeKey(hwnd, mp1, mp2);
  // Alt and a mnemonic of the bar (the frame's translation sent it here): the bar item opens.
  USHORT fs = SHORT1FROMMP(mp1);
  SHORT pos = MIT_NONE;
  if (m && !(fs & KC_KEYUP) && (fs & KC_ALT) && !(fs & KC_CTRL) && ParentItem(hwnd).menu == nullptr)
    pos = MnemonicPos(*m, SHORT1FROMMP(mp2));
  if (pos == MIT_NONE || !IsValid(Found{hwnd, m, static_cast<size_t>(pos)}))
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  if (!StartMenuMode(hwnd, false)) return MRFROMLONG(FALSE);
  Highlight(hwnd, pos);
  Take(hwnd, pos);
  return MRFROMLONG(TRUE);
}

MRESULT MenuButton(HWND hwnd, ULONG msg, MPARAM mp1) {
  Menu *m = MenuOf(hwnd);
  if (!m) return MRFROMLONG(TRUE);
  POINTL pt = ctl::PointOf(mp1);
  bool up = msg == WM_BUTTON1UP || msg == WM_BUTTON2UP || msg == WM_BUTTON3UP;
  if (!m->mode) {
    if (up && m->eatUp) {  // the release of a press that ended the menu outside it
      m->eatUp = false;
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    } else if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
      Found f = ItemAt(hwnd, *m, pt);
      m->pressed =
          f && !HasSub(*m, static_cast<SHORT>(f.pos)) ? static_cast<SHORT>(f.pos) : MIT_NONE;
      if (m->pressed != MIT_NONE) WinSetCapture(HWND_DESKTOP, hwnd);
      Press(hwnd, pt);
    } else if (msg == WM_BUTTON1UP) {
      // A click chooses: the release on the item the press was on.
      SHORT pressed = m->pressed;
      m->pressed = MIT_NONE;
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      Found f = ItemAt(hwnd, *m, pt);
      if (f && static_cast<SHORT>(f.pos) == pressed) Release(hwnd, pt);
    }
    return MRFROMLONG(TRUE);
  }
  // Menu mode: the pointer is captured; the point is in hwnd's (the root's) coordinates.
  POINTL desk = pt;
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &desk, 1);
  HWND target = OpenWindowAt(hwnd, desk);
  if (!target) {
    if (!up) {
      m->eatUp = true;
      CloseMenus(hwnd, true);
    } else if (msg == WM_BUTTON1UP) {
      CloseMenus(hwnd, true);  // a drag released outside the menus chooses nothing
    }
    return MRFROMLONG(TRUE);
  }
  POINTL local = desk;
  WinMapWindowPoints(HWND_DESKTOP, target, &local, 1);
  if (msg == WM_BUTTON1DBLCLK && target == hwnd && ctl::IdOf(hwnd) == FID_SYSMENU && !m->popup) {
    // A double click on the system menu closes the window: its first click opened the menu.
    HWND frame = Listener(hwnd);
    CloseMenus(hwnd, true);
    if (frame)
      WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    return MRFROMLONG(TRUE);
  }
  if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK)
    Press(target, local);
  else if (msg == WM_BUTTON1UP)
    Release(target, local);
  return MRFROMLONG(TRUE);
}

void MenuMove(HWND hwnd, MPARAM mp1) {
  Menu *m = MenuOf(hwnd);
  if (!m || !(WinGetKeyState(HWND_DESKTOP, VK_BUTTON1) & 0x8000)) return;
  POINTL pt = ctl::PointOf(mp1);
  if (m->mode) {
    Drag(hwnd, pt);
    return;
  }
  // A press on a command of a bar moved onto an item with a pull-down: that one opens, as a
  // press on it would, and the menu goes on in menu mode.
  if (m->pressed == MIT_NONE || ParentItem(hwnd)) return;
  Found f = ItemAt(hwnd, *m, pt);
  if (f && static_cast<SHORT>(f.pos) != m->pressed && HasSub(*m, static_cast<SHORT>(f.pos)) &&
      IsValid(f)) {
    m->pressed = MIT_NONE;
    Press(hwnd, pt);
  }
}

void MenuFocus(HWND hwnd, bool gaining) {
  Menu *m = MenuOf(hwnd);
  if (!m) return;
  if (gaining) {
    // A bar or system menu outside menu mode keeps no focus: the frame, activated again after
    // its menu lost the focus, hands it to the window that had it before the menu.
    HWND back = m->focusBack;
    if (!m->mode && !m->popup && back && back != hwnd && WinIsWindow(NULLHANDLE, back) &&
        WinIsWindowVisible(back) && WinIsWindowEnabled(back)) {
      m->focusBack = NULLHANDLE;
      WinSetFocus(HWND_DESKTOP, back);
    }
    return;
  }
  if (!m->mode) return;
  // The focus went elsewhere (another window was activated): the menu ends and leaves it there,
  // keeping the window to give it back to when the menu gets it again.
  HWND back = m->focusBack;
  EndMode(hwnd, false);
  CloseMenus(hwnd, true);
  if ((m = MenuOf(hwnd))) m->focusBack = back;
}

}  // namespace ctl::menu

bool ctl::TranslateMenuMnemonic(HWND hwndFrame, QMSG &qmsg) {
  using namespace ctl::menu;
  if (qmsg.msg != WM_CHAR) return false;
  USHORT fs = SHORT1FROMMP(qmsg.mp1);
  if ((fs & KC_KEYUP) || !(fs & KC_ALT) || (fs & KC_CTRL)) return false;
  HWND bar = WinWindowFromID(hwndFrame, FID_MENU);
  Menu *m = MenuOf(bar);
  if (!m || m->mode) return false;
  SHORT pos = MnemonicPos(*m, SHORT1FROMMP(qmsg.mp2));
  if (pos == MIT_NONE || !IsValid(Found{bar, m, static_cast<size_t>(pos)})) return false;
  qmsg.hwnd = bar;  // the bar takes the key (MenuKey) and opens the item
  return true;
}
