/*
 * notebook.cpp: the notebook class "#40": pages inserted first, last, after or before a page,
 * with major or minor tabs; page ids; tab and status line texts (kept as set, mnemonic tildes
 * included); page windows, of which only the one on top is shown (placed in the page area by
 * nblayout.cpp); turning to a page, with BKN_PAGESELECTEDPENDING and BKN_PAGESELECTED to the
 * owner; deleting pages, with
 * BKN_PAGEDELETED. One handler per message. Every BKA_BACKPAGES*, BKS_MAJORTAB*, tab, bind and
 * text alignment style is accepted; the major tab and back page styles decide the page area.
 *
 * The BOOKTEXT of a query and the texts handed in are copied through ctl::ReadBytes /
 * WriteBytes, so an address the notebook cannot reach is answered 0 / FALSE, never followed; a
 * page id that is not one of the notebook's is answered 0 / FALSE too.
 *
 * Every turn the user asks for (a tab clicked, a page button, a key) goes one way, Turn():
 * BKN_PAGESELECTEDPENDING to the owner first (which may keep the page on top by setting
 * ulPageIdNew to 0), then the turn and BKN_PAGESELECTED. The program's BKM_TURNTOPAGE, and the
 * pages that come on top by themselves (the first one inserted, the next one when the page on
 * top is deleted), give BKN_PAGESELECTED only.
 *
 * The mouse: a press of button 1 takes the focus; on a major or minor tab it turns that page to
 * the top (nothing when it is there already), on a page button to the page before or after the one
 * on top (nothing at the first or the last page). The keyboard: Alt+Page Down and Alt+Page Up turn
 * to the next and the previous page, also when they come from a control of the page window (the
 * keys its controls and its dialog leave travel up the owner chain, and a page window is owned by
 * the notebook); with the focus on the notebook itself, Down and Up (tabs beside the pages) or
 * Right and Left (tabs above or below them) turn to the next and the previous major tab's page.
 * Other keys go on to the owner.
 *
 * Not handled yet: drawing tab bitmaps, page data (BKM_SETPAGEDATA), colours and dimensions
 * (accepted, without effect), the keyboard focus on a single tab (the tabs take the arrows as
 * one), Home and End.
 */
#include <algorithm>

#include "nbpriv.h"
#include "sysclass.h"

static_assert(sizeof(BOOKTEXT) == 8, "BOOKTEXT keeps its 32-bit layout");

namespace {

using nb::Notebook;
using nb::Page;

constexpr size_t kTextMax = 4096;

std::vector<Page>::iterator FindPage(Notebook &b, ULONG id) {
  return std::find_if(b.pages.begin(), b.pages.end(), [id](const Page &p) { return p.id == id; });
}

Page *PageOf(Notebook &b, ULONG id) {
  auto it = FindPage(b, id);
  return it == b.pages.end() ? nullptr : &*it;
}

void NotifySelected(HWND hwnd, ULONG before, ULONG now) {
  PAGESELECTNOTIFY ps{hwnd, before, now};
  ctl::NotifyOwner(hwnd, BKN_PAGESELECTED, MPFROMP(&ps));
}

// Every page window in its place: the page area changes when the first minor tab comes or the
// last one goes.
void PlaceAll(HWND hwnd, const Notebook &b) {
  nb::Shape s = nb::ShapeOf(hwnd, b);
  for (const Page &p : b.pages) nb::PlacePage(hwnd, s, p, p.id == b.top);
}

// Whether the focus is in the page window. A page window that is hidden (turned away, its page
// deleted, replaced) gives such a focus to the notebook, so that the keys go on reaching the
// notebook and no hidden control.
bool HoldsFocus(HWND window) {
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  return window && focus && WinIsChild(focus, window);
}

// Makes the page the one on top: its window shown, the one before hidden.
void Show(HWND hwnd, Notebook &b, ULONG id) {
  ULONG before = b.top;
  nb::Shape s = nb::ShapeOf(hwnd, b);
  if (Page *old = PageOf(b, before); old && before != id) {
    bool inside = HoldsFocus(old->window);
    nb::PlacePage(hwnd, s, *old, false);
    if (inside) WinSetFocus(HWND_DESKTOP, hwnd);
  }
  b.top = id;
  if (Page *p = PageOf(b, id)) nb::PlacePage(hwnd, s, *p, true);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  NotifySelected(hwnd, before, id);
}

// A turn that is asked for: the owner hears of it first and may keep the page on top. False
// when the page was not turned (kept, or the page or the notebook went meanwhile).
bool Turn(HWND hwnd, Notebook &b, ULONG id) {
  PAGESELECTNOTIFY ps{hwnd, b.top, id};
  ctl::NotifyOwner(hwnd, BKN_PAGESELECTEDPENDING, MPFROMP(&ps));
  if (ctl::StateOf<Notebook>(hwnd) != &b || !PageOf(b, id) || ps.ulPageIdNew == 0) return false;
  Show(hwnd, b, id);
  return true;
}

MRESULT InsertPage(HWND hwnd, Notebook &b, MPARAM mp1, MPARAM mp2) {
  USHORT style = SHORT1FROMMP(mp2), order = SHORT2FROMMP(mp2);
  auto at = b.pages.end();
  switch (order) {
    case BKA_FIRST: at = b.pages.begin(); break;
    case BKA_LAST: break;
    case BKA_NEXT:
    case BKA_PREV:
      at = FindPage(b, LONGFROMMP(mp1));
      if (at == b.pages.end()) return MRFROMLONG(0);
      if (order == BKA_NEXT) ++at;
      break;
    default: return MRFROMLONG(0);
  }
  Page p;
  p.id = b.nextId++;
  p.style = style;
  ULONG id = p.id;
  b.pages.insert(at, std::move(p));
  if (!b.top) Show(hwnd, b, id);  // the first page goes on top
  if (style & BKA_MINOR) PlaceAll(hwnd, b);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMLONG(id);
}

// The pages from it up to the next page that begins a section of its level or a higher one
// (BKA_TAB): a major tab's section ends at the next major tab, a minor tab's (and that of a
// page without a tab) at the next major or minor tab.
size_t TabSection(const Notebook &b, size_t i) {
  USHORT ends = (b.pages[i].style & BKA_MAJOR) ? BKA_MAJOR : BKA_MAJOR | BKA_MINOR;
  size_t j = i + 1;
  while (j < b.pages.size() && !(b.pages[j].style & ends)) ++j;
  return j;
}

MRESULT DeletePage(HWND hwnd, Notebook &b, MPARAM mp1, MPARAM mp2) {
  USHORT how = SHORT1FROMMP(mp2);
  size_t from = 0, to = b.pages.size();
  if (how != BKA_ALL) {
    auto it = FindPage(b, LONGFROMMP(mp1));
    if (it == b.pages.end()) return MRFROMLONG(FALSE);
    from = static_cast<size_t>(it - b.pages.begin());
    to = how == BKA_TAB ? TabSection(b, from) : from + 1;
  }
  bool topGone = false;
  std::vector<Page> gone(b.pages.begin() + static_cast<long>(from),
                         b.pages.begin() + static_cast<long>(to));
  b.pages.erase(b.pages.begin() + static_cast<long>(from), b.pages.begin() + static_cast<long>(to));
  for (const Page &p : gone) {
    if (p.id == b.top) topGone = true;
    // The page's window is the application's; it is hidden, not destroyed.
    if (p.window && WinIsWindow(NULLHANDLE, p.window)) {
      bool inside = HoldsFocus(p.window);
      WinShowWindow(p.window, FALSE);
      if (inside) WinSetFocus(HWND_DESKTOP, hwnd);
    }
    DELETENOTIFY dn{hwnd, p.window, 0, 0};
    ctl::NotifyOwner(hwnd, BKN_PAGEDELETED, MPFROMP(&dn));
  }
  if (topGone) {
    ULONG before = b.top;
    b.top = 0;
    if (!b.pages.empty())
      Show(hwnd, b, b.pages[std::min(from, b.pages.size() - 1)].id);
    else
      NotifySelected(hwnd, before, 0);
  }
  PlaceAll(hwnd, b);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMLONG(TRUE);
}

MRESULT TurnToPage(HWND hwnd, Notebook &b, MPARAM mp1) {
  ULONG id = LONGFROMMP(mp1);
  if (!PageOf(b, id)) return MRFROMLONG(FALSE);
  Show(hwnd, b, id);
  return MRFROMLONG(TRUE);
}

// The index of the page on top, or b.pages.size() when there is none.
size_t TopIndex(Notebook &b) {
  auto it = FindPage(b, b.top);
  return static_cast<size_t>(it - b.pages.begin());
}

// The page before or after the one on top (no wrapping): turned to, if there is one.
void TurnBy(HWND hwnd, Notebook &b, bool on) {
  size_t i = TopIndex(b);
  if (i == b.pages.size()) return;
  if (on && i + 1 < b.pages.size()) Turn(hwnd, b, b.pages[i + 1].id);
  if (!on && i > 0) Turn(hwnd, b, b.pages[i - 1].id);
}

// The major tab after or before the one whose section is on top: its page turned to.
void TurnMajor(HWND hwnd, Notebook &b, bool on) {
  size_t i = TopIndex(b);
  if (i == b.pages.size()) return;
  size_t section = nb::SectionOf(b, i);
  std::vector<size_t> majors = nb::MajorTabs(b);
  if (on) {
    // Before the first major tab the next one is the first one after the page on top.
    size_t after = section == b.pages.size() ? i : section;
    auto it = std::upper_bound(majors.begin(), majors.end(), after);
    if (it != majors.end()) Turn(hwnd, b, b.pages[*it].id);
  } else if (section != b.pages.size()) {
    auto it = std::lower_bound(majors.begin(), majors.end(), section);
    if (it != majors.begin()) Turn(hwnd, b, b.pages[*(it - 1)].id);
  }
}

MRESULT Key(HWND hwnd, Notebook &b, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
  if (!(fs & KC_VIRTUALKEY) || (fs & KC_KEYUP)) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  USHORT mods = fs & (KC_ALT | KC_CTRL | KC_SHIFT);
  if (mods == KC_ALT && (vk == VK_PAGEDOWN || vk == VK_PAGEUP)) {
    TurnBy(hwnd, b, vk == VK_PAGEDOWN);
    return MRFROMLONG(TRUE);
  }
  if (mods == 0 && WinQueryFocus(HWND_DESKTOP) == hwnd) {
    bool beside = !(ctl::StyleOf(hwnd) & (BKS_MAJORTABTOP | BKS_MAJORTABBOTTOM));
    USHORT back = beside ? VK_UP : VK_LEFT, on = beside ? VK_DOWN : VK_RIGHT;
    if (vk == back || vk == on) {
      TurnMajor(hwnd, b, vk == on);
      return MRFROMLONG(TRUE);
    }
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

// A press of mouse button 1: on a tab its page is turned to the top (unless it is there), on a
// page button the page before or after.
MRESULT Press(HWND hwnd, Notebook &b, MPARAM mp1) {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
  POINTL pt = ctl::PointOf(mp1);
  nb::Hit hit = nb::HitTest(nb::ShapeOf(hwnd, b), b, pt.x, pt.y);
  switch (hit.part) {
    case nb::Part::MajorTab:
    case nb::Part::MinorTab:
      // The tab of the page on top has nothing to turn (so the second press of a double click
      // tells the owner nothing).
      if (b.pages[hit.page].id != b.top) Turn(hwnd, b, b.pages[hit.page].id);
      break;
    case nb::Part::PreviousButton: TurnBy(hwnd, b, false); break;
    case nb::Part::NextButton: TurnBy(hwnd, b, true); break;
    case nb::Part::None: break;
  }
  return MRFROMLONG(TRUE);
}

MRESULT QueryPageId(Notebook &b, MPARAM mp1, MPARAM mp2) {
  USHORT order = SHORT1FROMMP(mp2), kind = SHORT2FROMMP(mp2) & (BKA_MAJOR | BKA_MINOR);
  auto fits = [kind](const Page &p) { return !kind || (p.style & kind); };
  long n = static_cast<long>(b.pages.size());
  long i = 0, step = 1;
  switch (order) {
    case BKA_TOP: return MRFROMLONG(b.top);
    case BKA_FIRST: i = 0; break;
    case BKA_LAST:
      i = n - 1;
      step = -1;
      break;
    case BKA_NEXT:
    case BKA_PREV: {
      auto it = FindPage(b, LONGFROMMP(mp1));
      if (it == b.pages.end()) return MRFROMLONG(0);
      step = order == BKA_NEXT ? 1 : -1;
      i = (it - b.pages.begin()) + step;
      break;
    }
    default: return MRFROMLONG(0);
  }
  for (; i >= 0 && i < n; i += step)
    if (fits(b.pages[static_cast<size_t>(i)]))
      return MRFROMLONG(b.pages[static_cast<size_t>(i)].id);
  return MRFROMLONG(0);
}

MRESULT QueryPageCount(Notebook &b, MPARAM mp1, MPARAM mp2) {
  USHORT kind = SHORT1FROMMP(mp2) & (BKA_MAJOR | BKA_MINOR);
  ULONG id = LONGFROMMP(mp1);
  size_t i = 0;
  if (id) {
    auto it = FindPage(b, id);
    if (it == b.pages.end()) return MRFROMLONG(0);
    i = static_cast<size_t>(it - b.pages.begin());
  }
  // With BKA_MAJOR or BKA_MINOR: the pages from there up to the next page with such a tab;
  // otherwise (BKA_END) up to the end.
  size_t j = i + 1;
  if (!kind)
    j = b.pages.size();
  else
    while (j < b.pages.size() && !(b.pages[j].style & kind)) ++j;
  return MRFROMLONG(b.pages.empty() ? 0 : j - i);
}

// BKM_SETTABTEXT, BKM_SETSTATUSLINETEXT: mp2 the text, or 0 for none.
MRESULT SetText(HWND hwnd, Notebook &b, MPARAM mp1, MPARAM mp2, std::string Page::*field) {
  Page *p = PageOf(b, LONGFROMMP(mp1));
  if (!p) return MRFROMLONG(FALSE);
  std::string text;
  if (PVOIDFROMMP(mp2) &&
      !ctl::ReadText(static_cast<const char *>(PVOIDFROMMP(mp2)), kTextMax, text))
    return MRFROMLONG(FALSE);
  p->*field = text;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMLONG(TRUE);
}

// BKM_QUERYTABTEXT, BKM_QUERYSTATUSLINETEXT: the text cut to textLen - 1 bytes and terminated
// (an empty text for a page without one); returns the bytes written without the terminator.
// Without a buffer it returns the text's length.
MRESULT QueryText(Notebook &b, MPARAM mp1, MPARAM mp2, std::string Page::*field) {
  Page *p = PageOf(b, LONGFROMMP(mp1));
  BOOKTEXT bt;
  if (!p || !ctl::ReadBytes(&bt, PVOIDFROMMP(mp2), sizeof bt)) return MRFROMLONG(0);
  const std::string &text = p->*field;
  if (!bt.pString || !bt.textLen) return MRFROMLONG(text.size());
  size_t n = std::min<size_t>(text.size(), bt.textLen - 1);
  std::string out = text.substr(0, n);
  if (!ctl::WriteBytes(ctl::ArenaPointer(bt.pString), out.c_str(), n + 1)) return MRFROMLONG(0);
  return MRFROMLONG(n);
}

MRESULT SetPageWindow(HWND hwnd, Notebook &b, MPARAM mp1, MPARAM mp2) {
  Page *p = PageOf(b, LONGFROMMP(mp1));
  HWND w = HWNDFROMMP(mp2);
  if (!p || (w && !WinIsWindow(NULLHANDLE, w))) return MRFROMLONG(FALSE);
  if (p->window && p->window != w && WinIsWindow(NULLHANDLE, p->window)) {
    bool inside = HoldsFocus(p->window);
    WinShowWindow(p->window, FALSE);
    if (inside) WinSetFocus(HWND_DESKTOP, hwnd);
  }
  p->window = w;
  nb::PlacePage(hwnd, nb::ShapeOf(hwnd, b), *p, p->id == b.top);
  return MRFROMLONG(TRUE);
}

MRESULT QueryPageWindow(Notebook &b, MPARAM mp1) {
  Page *p = PageOf(b, LONGFROMMP(mp1));
  return MRFROMLONG(p ? p->window : NULLHANDLE);
}

MRESULT QueryPageStyle(Notebook &b, MPARAM mp1) {
  Page *p = PageOf(b, LONGFROMMP(mp1));
  return MRFROMLONG(p ? p->style : 0);
}

MRESULT CalcPageRect(HWND hwnd, const Notebook &b, MPARAM mp1, MPARAM mp2) {
  RECTL r;
  if (!ctl::ReadBytes(&r, PVOIDFROMMP(mp1), sizeof r)) return MRFROMLONG(FALSE);
  r = nb::CalcPageRect(ctl::StyleOf(hwnd), nb::ShapeOf(hwnd, b).minor, r, LONGFROMMP(mp2) != 0);
  return MRFROMLONG(ctl::WriteBytes(PVOIDFROMMP(mp1), &r, sizeof r) ? TRUE : FALSE);
}

MRESULT Size(HWND hwnd, Notebook &b) {
  PlaceAll(hwnd, b);
  return MRFROMLONG(0);
}

MRESULT EXPENTRY NotebookWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto s = ctl::Record<Notebook>(hwnd, msg);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  Notebook &b = *s;
  switch (msg) {
    case WM_SIZE: return Size(hwnd, b);
    case BKM_INSERTPAGE: return InsertPage(hwnd, b, mp1, mp2);
    case BKM_DELETEPAGE: return DeletePage(hwnd, b, mp1, mp2);
    case BKM_TURNTOPAGE: return TurnToPage(hwnd, b, mp1);
    case BKM_QUERYPAGEID: return QueryPageId(b, mp1, mp2);
    case BKM_QUERYPAGECOUNT: return QueryPageCount(b, mp1, mp2);
    case BKM_QUERYPAGESTYLE: return QueryPageStyle(b, mp1);
    case BKM_SETTABTEXT: return SetText(hwnd, b, mp1, mp2, &Page::tab);
    case BKM_QUERYTABTEXT: return QueryText(b, mp1, mp2, &Page::tab);
    case BKM_SETSTATUSLINETEXT: return SetText(hwnd, b, mp1, mp2, &Page::status);
    case BKM_QUERYSTATUSLINETEXT: return QueryText(b, mp1, mp2, &Page::status);
    case BKM_SETPAGEWINDOWHWND: return SetPageWindow(hwnd, b, mp1, mp2);
    case BKM_QUERYPAGEWINDOWHWND: return QueryPageWindow(b, mp1);
    case BKM_CALCPAGERECT: return CalcPageRect(hwnd, b, mp1, mp2);
    case BKM_SETDIMENSIONS:
    case BKM_SETNOTEBOOKCOLORS:
    case BKM_INVALIDATETABS: return MRFROMLONG(TRUE);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return Press(hwnd, b, mp1);
    case WM_CHAR: return Key(hwnd, b, mp1, mp2);
    case WM_PAINT: PaintNotebook(hwnd, b); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(notebook, WC_NOTEBOOK, NotebookWndProc, CS_PARENTCLIP | CS_SYNCPAINT,
                  ctl::kStateWords);
