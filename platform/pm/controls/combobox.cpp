/*
 * combobox.cpp: the combo box class "#2", made as PM makes it: an entry field "#6" (id
 * CBID_EDIT) and a list box "#7" (id CBID_LIST), both children of the combo box and owned by
 * it, so that a window search finds them inside it. The kind (CBS_SIMPLE, CBS_DROPDOWN,
 * CBS_DROPDOWNLIST) is one row of kKinds: whether the list is always shown and whether the
 * entry field takes typing. The combo box passes every LM_ message to its list and every EM_
 * message to its entry field. Its window text is the entry field's text: setting either sets
 * both, and selecting an item puts the item's whole text there (the field's limit is raised to
 * fit a longer item). The owner hears CBN_EFCHANGE when the text changes, CBN_LBSELECT when the
 * list's selection changes (after the text), CBN_SHOWLIST when the list is shown.
 *
 * The keyboard (Key, for what the entry field leaves): Up, Down, Page Up and Page Down move the
 * list's selection (the text follows), Alt+Down and F4 show or hide a drop-down list, Enter (and
 * LN_ENTER from the list) gives CBN_ENTER and hides it, Esc hides it. The focus given to the
 * combo box goes on to its entry field; typing is the entry field's, except in a
 * CBS_DROPDOWNLIST, whose field (subclassed, ListFieldProc) hands typed characters to the combo
 * box: the list chooses the next item that starts with the character, as its own letter key
 * does, and the text and the owner's CBN_LBSELECT follow as after a click on the list. A press
 * on the drop-down button (in a CBS_DROPDOWNLIST also on the field) shows or hides the list.
 * In a shown drop-down list (subclassed, DropListProc) a press selects the item under the
 * pointer and the release on an item chooses it: the list hides and the focus stays on the
 * field. Keys that move the selection leave the list shown.
 *
 * Not handled yet: CBN_EFSCROLL and CBN_LBSCROLL.
 *
 * Drawing (Paint): the entry field and the list paint themselves; the combo box draws the
 * drop-down button right of the entry field (CBS_DROPDOWN, CBS_DROPDOWNLIST) and its parent's
 * background where the list is hidden.
 */
#include <algorithm>
#include <atomic>

#include "ctlpriv.h"
#include "sysclass.h"

namespace {

struct Kind {
  ULONG style;      // the CBS_ bit
  bool listAlways;  // the list is shown all the time (CBM_SHOWLIST changes nothing)
  bool readOnly;    // the entry field shows the selection only
};

// One row per kind; a style without a kind bit behaves as CBS_DROPDOWN.
// clang-format off
const Kind kKinds[] = {
    /* CBS_SIMPLE       */ {CBS_SIMPLE,       true,  false},
    /* CBS_DROPDOWN     */ {CBS_DROPDOWN,     false, false},
    /* CBS_DROPDOWNLIST */ {CBS_DROPDOWNLIST, false, true},
};
// clang-format on

const Kind &KindOf(ULONG style) {
  for (const Kind &k : kKinds)
    if (style & k.style) return k;
  return kKinds[1];
}

constexpr LONG kEntryHeight = 20;
constexpr LONG kButtonWidth = 18;  // the drop-down button, right of the entry field

struct Combo {
  HWND entry = NULLHANDLE;
  HWND list = NULLHANDLE;
  bool hilite = false;
  bool forwarding = false;  // a key handed to the list: what it leaves goes to the owner
};

// The drop-down button of a combo box cx wide and cy high, or an empty rectangle for
// CBS_SIMPLE, which has none.
RECTL ButtonRect(ULONG style, LONG cx, LONG cy) {
  if (KindOf(style).listAlways) return RECTL{cx, cy, cx, cy};
  LONG eh = std::min(cy, kEntryHeight);
  return RECTL{std::max<LONG>(0, cx - kButtonWidth), cy - eh, cx, cy};
}

void Layout(HWND hwnd, const Combo &c, LONG cx, LONG cy) {
  LONG eh = std::min(cy, kEntryHeight);
  RECTL button = ButtonRect(ctl::StyleOf(hwnd), cx, cy);
  if (c.entry)
    WinSetWindowPos(c.entry, NULLHANDLE, 0, cy - eh, button.xLeft, eh, SWP_MOVE | SWP_SIZE);
  if (c.list) WinSetWindowPos(c.list, NULLHANDLE, 0, 0, cx, cy - eh, SWP_MOVE | SWP_SIZE);
}

// The entry field class's procedure, under the field of every CBS_DROPDOWNLIST.
std::atomic<PFNWP> g_fieldProc{nullptr};

// A character typed (no Ctrl or Alt) rather than a virtual key.
bool IsCharacter(MPARAM mp1) {
  USHORT fs = SHORT1FROMMP(mp1);
  return (fs & KC_CHAR) && !(fs & (KC_KEYUP | KC_VIRTUALKEY | KC_CTRL | KC_ALT | KC_DEADKEY));
}

// The field of a CBS_DROPDOWNLIST shows the selection only: a character typed there goes to the
// combo box, which chooses by it in the list, and a press of button 1 shows or hides the list
// as the drop-down button does (there is no cursor to place); everything else is the field's.
MRESULT EXPENTRY ListFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CHAR && IsCharacter(mp1)) return WinSendMsg(ctl::OwnerOf(hwnd), msg, mp1, mp2);
  if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
    if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
    HWND combo = ctl::OwnerOf(hwnd);
    bool shown = LONGFROMMR(WinSendMsg(combo, CBM_ISLISTSHOWING, MPVOID, MPVOID)) != 0;
    WinSendMsg(combo, CBM_SHOWLIST, MPFROMSHORT(shown ? FALSE : TRUE), MPVOID);
    return MRFROMLONG(TRUE);
  }
  PFNWP field = g_fieldProc.load();
  return field ? field(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The list box class's procedure, under the list of every drop-down combo box.
std::atomic<PFNWP> g_listProc{nullptr};

// Selects the list's item under the pointer (always, or only when another is selected); whether
// an item is there.
bool PickAt(HWND list, MPARAM mp1, bool always) {
  POINTL pt = ctl::PointOf(mp1);
  LONG i = ctl::ListItemAt(list, pt.x, pt.y);
  if (i < 0) return false;
  SHORT sel = static_cast<SHORT>(
      SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  if (always || sel != i) WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
  return true;
}

// The list of a drop-down combo box is chosen from with the pointer: a press selects the item
// under it (the text and CBN_LBSELECT follow) and holds the pointer, the focus staying on the
// field; the release on an item chooses it (selected, if the pointer moved to another one) and
// hides the list. A release off the items leaves the list shown.
MRESULT EXPENTRY DropListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON1DOWN || msg == WM_BUTTON1DBLCLK) {
    HWND field = WinWindowFromID(ctl::OwnerOf(hwnd), CBID_EDIT);
    if (field && WinQueryFocus(HWND_DESKTOP) != field) WinSetFocus(HWND_DESKTOP, field);
    WinSetCapture(HWND_DESKTOP, hwnd);
    PickAt(hwnd, mp1, true);
    return MRFROMLONG(TRUE);
  }
  if (msg == WM_BUTTON1UP && WinQueryCapture(HWND_DESKTOP) == hwnd) {
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    if (PickAt(hwnd, mp1, false))
      WinSendMsg(ctl::OwnerOf(hwnd), CBM_SHOWLIST, MPFROMSHORT(FALSE), MPVOID);
    return MRFROMLONG(TRUE);
  }
  if (msg == WM_DESTROY && WinQueryCapture(HWND_DESKTOP) == hwnd)
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  PFNWP list = g_listProc.load();
  return list ? list(hwnd, msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT Create(HWND hwnd, Combo &c, MPARAM mp2) {
  const Kind &kind = KindOf(ctl::StyleOf(hwnd));
  std::string text = ctl::WindowText(hwnd);
  ENTRYFDATA efd{sizeof efd,
                 static_cast<USHORT>(std::clamp<size_t>(text.size(), EF_DEFAULTLIMIT, 0x7FFF)), 0,
                 0};
  ULONG efStyle = WS_VISIBLE | ES_AUTOSCROLL | ES_MARGIN | (kind.readOnly ? ES_READONLY : 0);
  c.entry = WinCreateWindow(hwnd, WC_ENTRYFIELD, text.c_str(), efStyle, 0, 0, 0, 0, hwnd, HWND_TOP,
                            CBID_EDIT, &efd, nullptr);
  c.list = WinCreateWindow(hwnd, WC_LISTBOX, "", kind.listAlways ? WS_VISIBLE : 0, 0, 0, 0, 0, hwnd,
                           HWND_BOTTOM, CBID_LIST, nullptr, nullptr);
  if (!c.entry || !c.list) return MRFROMLONG(TRUE);  // refuse to be made without its parts
  if (kind.readOnly) {
    PFNWP field = WinSubclassWindow(c.entry, ListFieldProc);
    if (field && field != ListFieldProc) g_fieldProc.store(field);
  }
  if (!kind.listAlways) {
    PFNWP list = WinSubclassWindow(c.list, DropListProc);
    if (list && list != DropListProc) g_listProc.store(list);
  }
  if (auto *cs = static_cast<const CREATESTRUCT *>(PVOIDFROMMP(mp2)))
    Layout(hwnd, c, cs->cx, cs->cy);
  return MRFROMLONG(FALSE);
}

// The list's selection changed: the selected item's text becomes the text, then the owner hears.
void Selected(HWND hwnd, Combo &c) {
  SHORT i = static_cast<SHORT>(
      SHORT1FROMMR(WinSendMsg(c.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  std::string text;
  if (i >= 0 && ctl::ListItemText(c.list, i, text)) {
    ULONG len = static_cast<ULONG>(std::min<size_t>(text.size(), 0x7FFF));
    if (LONGFROMMR(WinSendMsg(c.entry, EM_QUERYTEXTLIMIT, MPVOID, MPVOID)) < len)
      WinSendMsg(c.entry, EM_SETTEXTLIMIT, MPFROMSHORT(len), MPVOID);
    WinSetWindowText(c.entry, text.c_str());
  }
  ctl::NotifyOwner(hwnd, CBN_LBSELECT);
}

// WM_CONTROL from the entry field or the list.
MRESULT Child(HWND hwnd, Combo &c, MPARAM mp1) {
  USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
  if (id == CBID_EDIT && code == EN_CHANGE) {
    ctl::StoreText(hwnd, ctl::WindowText(c.entry));
    ctl::NotifyOwner(hwnd, CBN_EFCHANGE);
  } else if (id == CBID_LIST && code == LN_SELECT) {
    Selected(hwnd, c);
  } else if (id == CBID_LIST && code == LN_ENTER) {
    WinSendMsg(hwnd, CBM_SHOWLIST, MPFROMSHORT(FALSE), MPVOID);
    ctl::NotifyOwner(hwnd, CBN_ENTER);
  }
  return MRFROMLONG(0);
}

MRESULT ShowList(HWND hwnd, Combo &c, bool show) {
  if (KindOf(ctl::StyleOf(hwnd)).listAlways) return MRFROMLONG(TRUE);
  bool shown = (ctl::StyleOf(c.list) & WS_VISIBLE) != 0;
  if (shown == show) return MRFROMLONG(TRUE);
  WinShowWindow(c.list, show ? TRUE : FALSE);
  if (show) ctl::NotifyOwner(hwnd, CBN_SHOWLIST);
  return MRFROMLONG(TRUE);
}

// The combo box's own look, around its children (which paint themselves): its parent's
// background where the list is not shown, and for the drop-down kinds a raised button (sunken
// while CBM_HILITE is on) with a down arrow, grey when the combo box is disabled.
void Paint(HWND hwnd, const Combo &c) {
  ctl::PaintScope p(hwnd);
  if (!p.hps) return;
  WinFillRect(p.hps, &p.rect, ctl::Background(hwnd));
  RECTL b = ButtonRect(ctl::StyleOf(hwnd), p.rect.xRight, p.rect.yTop);
  if (b.xRight <= b.xLeft) return;
  WinFillRect(p.hps, &b, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
  ctl::Outline(p.hps, b, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
  ctl::Bevel(p.hps, RECTL{b.xLeft + 1, b.yBottom + 1, b.xRight - 1, b.yTop - 1}, !c.hilite);
  LONG ink = ctl::InkOf(hwnd);
  LONG cx = (b.xLeft + b.xRight) / 2 + (c.hilite ? 1 : 0),
       cy = (b.yBottom + b.yTop) / 2 + (c.hilite ? 1 : -1);
  for (LONG i = 0; i < 4; i++) {  // a down arrow, rows from the tip
    RECTL row{cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i};
    WinFillRect(p.hps, &row, ink);
  }
}

// Hands a key to the list; what the list leaves goes on to the owner.
MRESULT ToList(Combo &c, MPARAM mp1, MPARAM mp2) {
  c.forwarding = true;
  MRESULT r = WinSendMsg(c.list, WM_CHAR, mp1, mp2);
  c.forwarding = false;
  return r;
}

MRESULT Key(HWND hwnd, Combo &c, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
  // A character in a drop-down list chooses the next item starting with it, as in the list.
  if (!c.forwarding && c.list && IsCharacter(mp1) && KindOf(ctl::StyleOf(hwnd)).readOnly)
    return ToList(c, mp1, mp2);
  if (c.forwarding || (fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY) || !c.list)
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  bool shown = (ctl::StyleOf(c.list) & WS_VISIBLE) != 0;
  bool alt = (fs & KC_ALT) != 0;
  if ((vk == VK_DOWN && alt) || (vk == VK_F4 && !alt)) {
    ShowList(hwnd, c, !shown);
    return MRFROMLONG(TRUE);
  }
  if (alt || (fs & KC_CTRL)) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  switch (vk) {
    case VK_UP:
    case VK_DOWN:
    case VK_PAGEUP:
    case VK_PAGEDOWN: return ToList(c, mp1, mp2);
    case VK_NEWLINE:
    case VK_ENTER:
      ShowList(hwnd, c, false);
      ctl::NotifyOwner(hwnd, CBN_ENTER);
      return MRFROMLONG(TRUE);
    case VK_ESC:
      if (shown && !KindOf(ctl::StyleOf(hwnd)).listAlways) {
        ShowList(hwnd, c, false);
        return MRFROMLONG(TRUE);
      }
      break;
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// A press of mouse button 1 on the drop-down button shows or hides the list.
MRESULT Press(HWND hwnd, Combo &c, MPARAM mp1) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  RECTL b = ButtonRect(ctl::StyleOf(hwnd), swp.cx, swp.cy);
  POINTL pt = ctl::PointOf(mp1);
  LONG x = pt.x, y = pt.y;
  if (c.list && x >= b.xLeft && x < b.xRight && y >= b.yBottom && y < b.yTop) {
    if (c.entry && WinQueryFocus(HWND_DESKTOP) != c.entry) WinSetFocus(HWND_DESKTOP, c.entry);
    ShowList(hwnd, c, !(ctl::StyleOf(c.list) & WS_VISIBLE));
  }
  return MRFROMLONG(TRUE);
}

MRESULT EXPENTRY ComboWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto c = ctl::Record<Combo>(hwnd, msg);
  if (!c) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  if (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL)
    return c->list ? WinSendMsg(c->list, msg, mp1, mp2) : MRFROMLONG(0);
  if (msg >= EM_QUERYCHANGED && msg <= EM_QUERYTEXTLIMIT)
    return c->entry ? WinSendMsg(c->entry, msg, mp1, mp2) : MRFROMLONG(0);
  switch (msg) {
    case WM_CREATE: return Create(hwnd, *c, mp2);
    case WM_SIZE: Layout(hwnd, *c, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)); return MRFROMLONG(0);
    case WM_SETWINDOWPARAMS: {
      std::string text;
      if (!ctl::TextOfParams(mp1, text)) return MRFROMLONG(FALSE);
      if (!c->entry) return MRFROMLONG(ctl::StoreText(hwnd, text) ? TRUE : FALSE);
      WinSetWindowText(c->entry, text.c_str());  // its EN_CHANGE stores the combo box's text
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: return ctl::QueryParams(hwnd, mp1);
    case WM_CONTROL: return Child(hwnd, *c, mp1);
    case WM_CHAR: return Key(hwnd, *c, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return Press(hwnd, *c, mp1);
    case WM_SETFOCUS:
      if (SHORT1FROMMP(mp2) && c->entry) WinSetFocus(HWND_DESKTOP, c->entry);
      return MRFROMLONG(0);
    case CBM_SHOWLIST: return ShowList(hwnd, *c, SHORT1FROMMP(mp1) != 0);
    case CBM_ISLISTSHOWING: return MRFROMLONG((ctl::StyleOf(c->list) & WS_VISIBLE) ? TRUE : FALSE);
    case CBM_HILITE: {
      bool old = c->hilite;
      c->hilite = SHORT1FROMMP(mp1) != 0;
      if (old != c->hilite) WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(old ? TRUE : FALSE);
    }
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return MRFROMLONG(0);
    case WM_PAINT: Paint(hwnd, *c); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(combobox, WC_COMBOBOX, ComboWndProc, CS_PARENTCLIP | CS_SYNCPAINT,
                  ctl::kStateWords);
