/*
 * listbox.cpp: the list box class "#7": a list of text items counted from 0, each with a
 * handle of the application's, selected or not. A single-selection list box has at most one
 * selected item (selecting one deselects the other); LS_MULTIPLESEL and LS_EXTENDEDSEL list
 * boxes keep every item selected until it is deselected. LM_SELECTITEM tells the owner
 * LN_SELECT; the focus coming and going, LN_SETFOCUS and LN_KILLFOCUS. Items are at most 32767,
 * as the 16-bit indexes of the messages allow.
 *
 * Exact results that programs (and the server) rely on: LM_SELECTITEM answers FALSE for an
 * index out of range; LM_QUERYITEMTEXT answers the count of characters copied, 0 for an empty
 * item, an index out of range or a buffer that cannot be written; LM_QUERYITEMTEXTLENGTH and
 * LM_SEARCHSTRING answer LIT_ERROR for an index out of range.
 *
 * Sorted insertion (LIT_SORTASCENDING, LIT_SORTDESCENDING) compares texts without regard to the
 * case of ASCII letters and puts an item after the ones that compare equal to it.
 *
 * The keyboard and the mouse (Key, Press): a click on an item moves the cursor there and selects it
 * alone (single and extended selection), toggles it (multiple selection, and Ctrl in extended
 * selection), or selects the run from the anchor to it (Shift in extended selection); a double
 * click gives LN_ENTER, as Enter does. Up, Down, Page Up, Page Down, Home and End move the cursor
 * and select as a click would (in multiple selection they move the cursor only, and the space bar
 * toggles its item); a character moves to the next item whose text starts with it. Until the cursor
 * is first placed it stands, unshown, on item 0, and with nothing selected the first Up, Down, Page
 * Up or Page Down selects that item (a letter looks from it on). Items lie one line each (the
 * height Paint draws them with) from the top of the box.
 *
 * Not handled yet: LS_OWNERDRAW and
 * WM_DRAWITEM, scrolling (LN_SCROLL, LS_HORZSCROLL, the scroll bar), LM_INSERTMULTITEMS;
 * LS_NOADJUSTPOS concerns only the window's height, which the list box leaves as it is made.
 */
#include <strings.h>

#include <algorithm>
#include <vector>

#include "ctlpriv.h"
#include "sysclass.h"

namespace {

constexpr size_t kMaxItems = 0x7FFF;
constexpr size_t kMaxItemText = 1u << 20;  // longest text an LM_ message may bring

struct Item {
  std::string text;
  ULONG handle = 0;
  bool selected = false;
};

struct ListBox {
  std::vector<Item> items;
  SHORT top = 0;        // the first item shown
  SHORT cursor = 0;     // the item with the cursor (the last one selected), marked while focused
  SHORT anchor = 0;     // where a Shift selection starts
  bool placed = false;  // the cursor was put on an item (by the user or LM_SELECTITEM)
};

bool Multiple(HWND hwnd) { return (ctl::StyleOf(hwnd) & (LS_MULTIPLESEL | LS_EXTENDEDSEL)) != 0; }

// The index of mp1's low half when it names an item, or -1.
LONG IndexOf(const ListBox &l, MPARAM mp1) {
  SHORT i = static_cast<SHORT>(SHORT1FROMMP(mp1));
  return i >= 0 && static_cast<size_t>(i) < l.items.size() ? i : -1;
}

// Where a sorted insertion puts text.
size_t SortedPlace(const ListBox &l, const std::string &text, bool ascending) {
  size_t i = 0;
  for (; i < l.items.size(); ++i) {
    int c = strcasecmp(l.items[i].text.c_str(), text.c_str());
    if (ascending ? c > 0 : c < 0) break;
  }
  return i;
}

MRESULT Insert(ListBox &l, MPARAM mp1, MPARAM mp2) {
  std::string text;
  if (!ctl::ReadText(static_cast<const char *>(PVOIDFROMMP(mp2)), kMaxItemText, text))
    return MRFROMSHORT(LIT_ERROR);
  if (l.items.size() >= kMaxItems) return MRFROMSHORT(LIT_MEMERROR);
  SHORT at = static_cast<SHORT>(SHORT1FROMMP(mp1));
  size_t place;
  switch (at) {
    case LIT_END: place = l.items.size(); break;
    case LIT_SORTASCENDING: place = SortedPlace(l, text, true); break;
    case LIT_SORTDESCENDING: place = SortedPlace(l, text, false); break;
    default:
      if (at < 0 || static_cast<size_t>(at) > l.items.size()) return MRFROMSHORT(LIT_ERROR);
      place = static_cast<size_t>(at);
  }
  l.items.insert(l.items.begin() + static_cast<long>(place), Item{std::move(text)});
  return MRFROMSHORT(place);
}

void ClampTop(ListBox &l) {
  if (static_cast<size_t>(l.top) >= l.items.size())
    l.top = l.items.empty() ? 0 : static_cast<SHORT>(l.items.size() - 1);
  if (static_cast<size_t>(l.cursor) >= l.items.size())
    l.cursor = l.items.empty() ? 0 : static_cast<SHORT>(l.items.size() - 1);
}

// The list box's look: the entry-field colour in a dark outline, the items one line each from
// the top index, a selected item on the highlight colours, and while the list box has the focus
// a dotted mark round the cursor item. A disabled list box draws its items grey.
void Paint(HWND hwnd, const ListBox &l) {
  ctl::PaintScope p(hwnd);
  if (!p.hps) return;
  WinFillRect(p.hps, &p.rect, ctl::Color(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_ENTRYFIELD));
  ctl::Outline(p.hps, p.rect, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
  RECTL box{p.rect.xLeft + 1, p.rect.yBottom + 1, p.rect.xRight - 1, p.rect.yTop - 1};
  LONG lineH = ctl::LineHeight(p.hps);
  LONG ink = ctl::InkOf(hwnd);
  LONG hiBack = ctl::Color(hwnd, PP_HILITEBACKGROUNDCOLOR, SYSCLR_HILITEBACKGROUND);
  LONG hiFore = ctl::Color(hwnd, PP_HILITEFOREGROUNDCOLOR, SYSCLR_HILITEFOREGROUND);
  bool focus = ctl::HasFocus(hwnd);
  LONG y = box.yTop;
  for (size_t i = static_cast<size_t>(std::max<SHORT>(l.top, 0));
       i < l.items.size() && y > box.yBottom; i++, y -= lineH) {
    const Item &it = l.items[i];
    RECTL row{box.xLeft, std::max(y - lineH, box.yBottom), box.xRight, y};
    if (it.selected) WinFillRect(p.hps, &row, hiBack);
    RECTL text{row.xLeft + 2, row.yBottom, row.xRight - 1, row.yTop};
    WinDrawText(p.hps, static_cast<LONG>(it.text.size()), it.text.data(), &text,
                it.selected ? hiFore : ink, 0, DT_LEFT | DT_VCENTER);
    if (focus && static_cast<size_t>(l.cursor) == i)
      ctl::DottedOutline(p.hps, row, it.selected ? hiFore : ink);
  }
}

// LM_SELECTITEM: index (LIT_NONE with FALSE deselects every item), select or deselect.
MRESULT Select(HWND hwnd, ListBox &l, MPARAM mp1, bool on) {
  if (static_cast<SHORT>(SHORT1FROMMP(mp1)) == LIT_NONE && !on) {
    for (Item &it : l.items) it.selected = false;
    WinInvalidateRect(hwnd, nullptr, FALSE);
    ctl::NotifyOwner(hwnd, LN_SELECT);
    return MRFROMLONG(TRUE);
  }
  LONG i = IndexOf(l, mp1);
  if (i < 0) return MRFROMLONG(FALSE);
  if (on && !Multiple(hwnd))
    for (Item &it : l.items) it.selected = false;
  l.items[static_cast<size_t>(i)].selected = on;
  if (on) {
    l.cursor = static_cast<SHORT>(i);
    l.placed = true;
  }
  WinInvalidateRect(hwnd, nullptr, FALSE);
  ctl::NotifyOwner(hwnd, LN_SELECT);
  return MRFROMLONG(TRUE);
}

// LM_QUERYSELECTION: the first selected item after the index (from the start for LIT_FIRST).
MRESULT NextSelected(const ListBox &l, MPARAM mp1) {
  SHORT after = static_cast<SHORT>(SHORT1FROMMP(mp1));
  size_t from = after < 0 ? 0 : static_cast<size_t>(after) + 1;
  for (size_t i = from; i < l.items.size(); ++i)
    if (l.items[i].selected) return MRFROMSHORT(i);
  return MRFROMSHORT(LIT_NONE);
}

MRESULT QueryText(const ListBox &l, MPARAM mp1, MPARAM mp2) {
  LONG i = IndexOf(l, mp1);
  SHORT cch = static_cast<SHORT>(SHORT2FROMMP(mp1));
  if (i < 0 || cch <= 0) return MRFROMSHORT(0);
  long n = ctl::WriteText(PVOIDFROMMP(mp2), cch, l.items[static_cast<size_t>(i)].text);
  return MRFROMSHORT(n < 0 ? 0 : n);
}

bool Matches(const std::string &item, const std::string &s, USHORT how) {
  bool exactCase = (how & LSS_CASESENSITIVE) != 0;
  auto eq = [&](char a, char b) {
    return exactCase ? a == b
                     : std::tolower(static_cast<unsigned char>(a)) ==
                           std::tolower(static_cast<unsigned char>(b));
  };
  if (how & LSS_SUBSTRING)
    return std::search(item.begin(), item.end(), s.begin(), s.end(), eq) != item.end();
  if (how & LSS_PREFIX)
    return item.size() >= s.size() && std::equal(s.begin(), s.end(), item.begin(), eq);
  return item.size() == s.size() && std::equal(s.begin(), s.end(), item.begin(), eq);
}

// LM_SEARCHSTRING: from the item after the start index (the first for LIT_FIRST) round to the
// start again; the first match, LIT_NONE, or LIT_ERROR for a bad index or text.
MRESULT Search(const ListBox &l, MPARAM mp1, MPARAM mp2) {
  std::string s;
  if (!ctl::ReadText(static_cast<const char *>(PVOIDFROMMP(mp2)), kMaxItemText, s))
    return MRFROMSHORT(LIT_ERROR);
  USHORT how = SHORT1FROMMP(mp1);
  SHORT start = static_cast<SHORT>(SHORT2FROMMP(mp1));
  size_t n = l.items.size();
  if (start != LIT_FIRST && (start < 0 || static_cast<size_t>(start) >= n))
    return MRFROMSHORT(LIT_ERROR);
  size_t from = start == LIT_FIRST ? 0 : static_cast<size_t>(start) + 1;
  for (size_t k = 0; k < n; ++k) {
    size_t i = (from + k) % n;
    if (Matches(l.items[i].text, s, how)) return MRFROMSHORT(i);
  }
  return MRFROMSHORT(LIT_NONE);
}

// ---- The keyboard and the mouse ----

bool Extended(HWND hwnd) { return (ctl::StyleOf(hwnd) & LS_EXTENDEDSEL) != 0; }
bool MultipleOnly(HWND hwnd) { return (ctl::StyleOf(hwnd) & LS_MULTIPLESEL) && !Extended(hwnd); }

// The height of the box inside the outline, where Paint draws the items.
LONG Height(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp.cy - 2;
}

// The height of one item: one line of the font Paint draws with.
LONG ItemHeight(HWND hwnd) {
  HPS hps = WinGetPS(hwnd);
  LONG h = hps ? ctl::LineHeight(hps) : 16;
  if (hps) WinReleasePS(hps);
  return h > 0 ? h : 16;
}

// Selects the items from a to b (in either order) and no others; tells the owner once.
void SelectRun(HWND hwnd, ListBox &l, size_t a, size_t b) {
  if (a > b) std::swap(a, b);
  for (size_t i = 0; i < l.items.size(); ++i) l.items[i].selected = i >= a && i <= b;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  ctl::NotifyOwner(hwnd, LN_SELECT);
}

void Toggle(HWND hwnd, ListBox &l, size_t i) {
  l.items[i].selected = !l.items[i].selected;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  ctl::NotifyOwner(hwnd, LN_SELECT);
}

// Keeps the cursor item among the ones shown.
void ShowCursor(HWND hwnd, ListBox &l) {
  LONG rows = std::max<LONG>(1, Height(hwnd) / ItemHeight(hwnd));
  if (l.cursor < l.top)
    l.top = l.cursor;
  else if (l.cursor >= l.top + rows)
    l.top = static_cast<SHORT>(l.cursor - rows + 1);
}

// The user chose item i (click or key); ctrl and shift as the key flags say.
void Choose(HWND hwnd, ListBox &l, size_t i, bool ctrl, bool shift, bool byKey) {
  l.cursor = static_cast<SHORT>(i);
  l.placed = true;
  ShowCursor(hwnd, l);
  if (MultipleOnly(hwnd)) {
    if (!byKey)
      Toggle(hwnd, l, i);
    else
      WinInvalidateRect(hwnd, nullptr, FALSE);
    l.anchor = l.cursor;
    return;
  }
  if (Extended(hwnd) && shift) {
    SelectRun(hwnd, l,
              std::min(static_cast<size_t>(std::max<SHORT>(l.anchor, 0)), l.items.size() - 1), i);
    return;
  }
  l.anchor = l.cursor;
  if (Extended(hwnd) && ctrl) {
    if (!byKey)
      Toggle(hwnd, l, i);
    else
      WinInvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  SelectRun(hwnd, l, i, i);
}

// The item under the point (x, y) of the window, or -1.
LONG ItemAt(HWND hwnd, const ListBox &l, LONG x, LONG y) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  LONG fromTop = Height(hwnd) - y;  // y counts the outline's pel
  if (fromTop < 0 || y < 1 || x < 0 || x >= swp.cx) return -1;
  LONG i = l.top + fromTop / ItemHeight(hwnd);
  return i < static_cast<LONG>(l.items.size()) ? i : -1;
}
LONG ItemAt(HWND hwnd, const ListBox &l, MPARAM mp1) {
  POINTL pt = ctl::PointOf(mp1);
  return ItemAt(hwnd, l, pt.x, pt.y);
}

MRESULT Press(HWND hwnd, ListBox &l, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
  LONG i = ItemAt(hwnd, l, mp1);
  if (i < 0) return MRFROMLONG(TRUE);
  USHORT fs = SHORT2FROMMP(mp2);
  if (msg == WM_BUTTON1DBLCLK) {
    // The second press of a double click: the item is chosen already, unless it moved.
    if (l.cursor != i) Choose(hwnd, l, static_cast<size_t>(i), false, false, false);
    ctl::NotifyOwner(hwnd, LN_ENTER);
    return MRFROMLONG(TRUE);
  }
  Choose(hwnd, l, static_cast<size_t>(i), (fs & KC_CTRL) != 0, (fs & KC_SHIFT) != 0, false);
  return MRFROMLONG(TRUE);
}

// The next item after the cursor (round to it) whose text starts with ch, or -1; with fresh
// (the cursor never placed) the search starts at item 0 itself.
LONG ByLetter(const ListBox &l, USHORT ch, bool fresh) {
  size_t n = l.items.size();
  size_t from = fresh ? n - 1 : static_cast<size_t>(l.cursor);
  for (size_t k = 1; k <= n; ++k) {
    size_t i = (from + k) % n;
    const std::string &t = l.items[i].text;
    if (!t.empty() && std::tolower(static_cast<unsigned char>(t[0])) == std::tolower(ch))
      return static_cast<LONG>(i);
  }
  return -1;
}

MRESULT Key(HWND hwnd, ListBox &l, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if ((fs & (KC_KEYUP | KC_ALT)) || l.items.empty())
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  bool ctrl = fs & KC_CTRL, shift = fs & KC_SHIFT;
  LONG n = static_cast<LONG>(l.items.size());
  LONG cur = std::clamp<LONG>(l.cursor, 0, n - 1);
  LONG page = std::max<LONG>(1, Height(hwnd) / ItemHeight(hwnd));
  LONG to = 0;
  bool moved = true;
  USHORT vk = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
  switch (vk) {
    case VK_UP: to = cur - 1; break;
    case VK_DOWN: to = cur + 1; break;
    case VK_PAGEUP: to = cur - page; break;
    case VK_PAGEDOWN: to = cur + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_NEWLINE:
    case VK_ENTER: ctl::NotifyOwner(hwnd, LN_ENTER); return MRFROMLONG(TRUE);
    case VK_SPACE:
      if (MultipleOnly(hwnd) || (Extended(hwnd) && ctrl)) {
        l.cursor = static_cast<SHORT>(cur);
        l.placed = true;
        Toggle(hwnd, l, static_cast<size_t>(cur));
      }
      return MRFROMLONG(TRUE);
    case 0:
      moved = false;  // a character
      break;
    default: return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);  // Tab, Esc, ...: the owner's
  }
  // The first step in a list box whose cursor was never placed, with nothing selected, lands on
  // the first item, where the cursor stands unshown: Down selects item 0, not item 1, and a
  // letter looks from item 0 on.
  bool fresh = !l.placed && std::none_of(l.items.begin(), l.items.end(),
                                         [](const Item &it) { return it.selected; });
  bool step = vk == VK_UP || vk == VK_DOWN || vk == VK_PAGEUP || vk == VK_PAGEDOWN;
  if (step && fresh) to = 0;
  if (!moved) {
    USHORT ch = SHORT1FROMMP(mp2);
    if (ctrl || !(fs & KC_CHAR) || ch <= ' ') return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    to = ByLetter(l, ch, fresh);
    if (to < 0) return MRFROMLONG(TRUE);
    shift = false;
  }
  Choose(hwnd, l, static_cast<size_t>(std::clamp<LONG>(to, 0, n - 1)), ctrl, shift, true);
  return MRFROMLONG(TRUE);
}

MRESULT EXPENTRY ListWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto l = ctl::Record<ListBox>(hwnd, msg);
  if (!l) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case LM_QUERYITEMCOUNT: return MRFROMSHORT(l->items.size());
    case LM_INSERTITEM: {
      MRESULT r = Insert(*l, mp1, mp2);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case LM_DELETEITEM:
      if (LONG i = IndexOf(*l, mp1); i >= 0) {
        l->items.erase(l->items.begin() + i);
        ClampTop(*l);
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return MRFROMSHORT(l->items.size());
    case LM_DELETEALL:
      l->items.clear();
      l->top = l->cursor = 0;
      l->placed = false;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case LM_QUERYITEMTEXTLENGTH: {
      LONG i = IndexOf(*l, mp1);
      return MRFROMSHORT(i < 0 ? LIT_ERROR
                               : static_cast<LONG>(std::min<size_t>(
                                     l->items[static_cast<size_t>(i)].text.size(), 0x7FFF)));
    }
    case LM_QUERYITEMTEXT: return QueryText(*l, mp1, mp2);
    case LM_SETITEMTEXT: {
      LONG i = IndexOf(*l, mp1);
      std::string text;
      if (i < 0 || !ctl::ReadText(static_cast<const char *>(PVOIDFROMMP(mp2)), kMaxItemText, text))
        return MRFROMLONG(FALSE);
      l->items[static_cast<size_t>(i)].text = std::move(text);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    }
    case LM_SELECTITEM: return Select(hwnd, *l, mp1, SHORT1FROMMP(mp2) != 0);
    case LM_QUERYSELECTION: return NextSelected(*l, mp1);
    case LM_SEARCHSTRING: return Search(*l, mp1, mp2);
    case LM_SETTOPINDEX: {
      LONG i = IndexOf(*l, mp1);
      if (i < 0) return MRFROMLONG(FALSE);
      l->top = static_cast<SHORT>(i);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYTOPINDEX: return MRFROMSHORT(l->items.empty() ? LIT_NONE : l->top);
    case LM_SETITEMHANDLE: {
      LONG i = IndexOf(*l, mp1);
      if (i < 0) return MRFROMLONG(FALSE);
      l->items[static_cast<size_t>(i)].handle = LONGFROMMP(mp2);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE: {
      LONG i = IndexOf(*l, mp1);
      return MRFROMLONG(i < 0 ? 0 : l->items[static_cast<size_t>(i)].handle);
    }
    case LM_SETITEMHEIGHT: return MRFROMLONG(TRUE);
    case WM_CHAR: return Key(hwnd, *l, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return Press(hwnd, *l, msg, mp1, mp2);
    case WM_SETFOCUS:
      WinInvalidateRect(hwnd, nullptr, FALSE);  // the cursor's mark comes or goes
      ctl::NotifyOwner(hwnd, SHORT1FROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS);
      return MRFROMLONG(0);
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return MRFROMLONG(0);
    case WM_PAINT: Paint(hwnd, *l); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

bool ctl::ListItemText(HWND hwndList, LONG index, std::string &text) {
  const ListBox *l = ctl::StateOf<ListBox>(hwndList);
  if (!l || index < 0 || static_cast<size_t>(index) >= l->items.size()) return false;
  text = l->items[static_cast<size_t>(index)].text;
  return true;
}

LONG ctl::ListItemAt(HWND hwndList, LONG x, LONG y) {
  const ListBox *l = ctl::StateOf<ListBox>(hwndList);
  return l ? ItemAt(hwndList, *l, x, y) : -1;
}

PLAT_SYSTEM_CLASS(listbox, WC_LISTBOX, ListWndProc, CS_PARENTCLIP | CS_SYNCPAINT, ctl::kStateWords);
