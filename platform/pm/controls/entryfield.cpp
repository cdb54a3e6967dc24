/*
 * entryfield.cpp: the entry field class "#6", one line of text. The text is the window text,
 * kept by the desktop so that every program reads it without asking the field; the field keeps
 * its limit (EF_DEFAULTLIMIT, 32 characters, unless the control data or EM_SETTEXTLIMIT say
 * otherwise), the selection, the changed flag and the read-only state. A text set by
 * WinSetWindowText (or a WM_SETWINDOWPARAMS) that is longer than the limit is cut to the limit,
 * as in PM; lowering the limit leaves a longer text as it is, and the limit holds for the next
 * text. Every change of the text tells the owner EN_CHANGE; the focus coming and going,
 * EN_SETFOCUS and EN_KILLFOCUS. The styles ES_LEFT, ES_CENTER, ES_RIGHT, ES_MARGIN,
 * ES_AUTOSCROLL and ES_UNREADABLE concern only how the text is shown: an unreadable field's
 * window text is still the real text.
 *
 * EM_COPY puts the selection on the clipboard, EM_CUT copies and deletes it, EM_PASTE replaces
 * it with the clipboard's text, as much of it as the limit leaves room for. A read-only field
 * refuses cut and paste; an unreadable one (a password) refuses copy and cut, so its text never
 * reaches the clipboard.
 *
 * Typing (WM_CHAR): the editing keys of editkeys.cpp, the clipboard keys through EM_CUT,
 * EM_COPY and EM_PASTE; the cursor is the end of the selection that moves (EM_QUERYSEL gives
 * the selection in order); EM_SETINSERTMODE sets the insert mode. The pointer (Pointer): a
 * press of button 1 takes the focus and puts the cursor at the character boundary under the
 * pointer, with Shift extending the selection; a drag selects, also past the field's edges,
 * which scrolls the text. With ES_AUTOSCROLL the text scrolls as little as needed to show the
 * cursor wherever a key or the pointer moved it (EM_SETFIRSTCHAR scrolls it from the program).
 *
 * Not handled yet: a double click selecting a word (it places the cursor as a press does),
 * ES_AUTOTAB, ES_AUTOSIZE, ES_COMMAND, EN_SCROLL and EN_OVERFLOW.
 *
 * Drawing (Paint): the text from the first character shown, the selection highlighted with or
 * without the focus, the cursor only with it. Where each character is drawn comes from one
 * place (PlaceOf, CharX), which the pointer reads too.
 */
#include <algorithm>

#include "ctlpriv.h"
#include "plat.h"
#include "sysclass.h"

namespace {

struct Entry {
  USHORT limit = EF_DEFAULTLIMIT;
  USHORT selFirst = 0, selEnd = 0;  // the selection: characters selFirst up to (not with) selEnd
  USHORT firstChar = 0;             // the first character shown
  bool changed = false;             // since the last EM_QUERYCHANGED
  bool readOnly = false;
  bool insert = true;          // insert mode, else overwrite
  bool cursorAtFirst = false;  // the cursor is at selFirst (a selection made leftwards)
};

// Keeps the selection inside a text of length len.
void ClampSelection(Entry &e, size_t len) {
  auto n = static_cast<USHORT>(std::min<size_t>(len, 0xFFFF));
  e.selFirst = std::min(e.selFirst, n);
  e.selEnd = std::min(e.selEnd, n);
  e.firstChar = std::min(e.firstChar, n);
}

// Makes text the field's text, as it is, and tells the owner.
void StoreText(HWND hwnd, Entry &e, const std::string &text) {
  ctl::StoreText(hwnd, text);
  ClampSelection(e, text.size());
  e.changed = true;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  ctl::NotifyOwner(hwnd, EN_CHANGE);
}

void ShowCursor(HWND hwnd, Entry &e);

// A new text from the program: cut to the limit, then stored and shown.
void SetText(HWND hwnd, Entry &e, std::string text) {
  if (text.size() > e.limit) text.resize(e.limit);
  StoreText(hwnd, e, text);
  ShowCursor(hwnd, e);
}

MRESULT Create(HWND hwnd, Entry &e, MPARAM mp1) {
  ENTRYFDATA cd{};
  if (mp1 && ctl::ReadOwnBytes(&cd, PVOIDFROMMP(mp1), sizeof(USHORT) * 2) &&
      cd.cb >= sizeof(USHORT) * 2) {
    e.limit = cd.cchEditLimit;
    if (cd.cb >= sizeof cd && ctl::ReadOwnBytes(&cd, PVOIDFROMMP(mp1), sizeof cd)) {
      e.selFirst = std::min(cd.ichMinSel, cd.ichMaxSel);
      e.selEnd = std::max(cd.ichMinSel, cd.ichMaxSel);
    }
  }
  e.readOnly = (ctl::StyleOf(hwnd) & ES_READONLY) != 0;
  // The creation text is stored by the desktop already; only a longer one is cut.
  std::string text = ctl::WindowText(hwnd);
  if (text.size() > e.limit) {
    text.resize(e.limit);
    ctl::StoreText(hwnd, text);
  }
  ClampSelection(e, text.size());
  return MRFROMLONG(FALSE);
}

// EM_CLEAR: deletes the selected characters; FALSE for a read-only field.
MRESULT Clear(HWND hwnd, Entry &e) {
  if (e.readOnly) return MRFROMLONG(FALSE);
  std::string text = ctl::WindowText(hwnd);
  ClampSelection(e, text.size());
  if (e.selFirst == e.selEnd) return MRFROMLONG(TRUE);
  text.erase(e.selFirst, static_cast<size_t>(e.selEnd - e.selFirst));
  e.selEnd = e.selFirst;
  StoreText(hwnd, e, text);  // only the selection goes, also under a lowered limit
  return MRFROMLONG(TRUE);
}

// EM_COPY: the selected characters onto the clipboard; FALSE when none are selected, the field
// is unreadable, or the clipboard cannot be had.
MRESULT Copy(HWND hwnd, Entry &e) {
  if (ctl::StyleOf(hwnd) & ES_UNREADABLE) return MRFROMLONG(FALSE);
  std::string text = ctl::WindowText(hwnd);
  ClampSelection(e, text.size());
  if (e.selFirst == e.selEnd) return MRFROMLONG(FALSE);
  std::string_view sel(text.data() + e.selFirst, static_cast<size_t>(e.selEnd - e.selFirst));
  return MRFROMLONG(plat::PutClipboardText(WinQueryAnchorBlock(hwnd), sel) ? TRUE : FALSE);
}

// EM_CUT: copied, then deleted.
MRESULT Cut(HWND hwnd, Entry &e) {
  if (e.readOnly || !LONGFROMMR(Copy(hwnd, e))) return MRFROMLONG(FALSE);
  return Clear(hwnd, e);
}

// EM_PASTE: the clipboard's text replaces the selection, cut to what the limit leaves room for;
// the cursor goes after it. FALSE for a read-only field or a clipboard without text.
MRESULT Paste(HWND hwnd, Entry &e) {
  std::string add;
  if (e.readOnly || !plat::GetClipboardText(WinQueryAnchorBlock(hwnd), add))
    return MRFROMLONG(FALSE);
  const std::string old = ctl::WindowText(hwnd);
  ClampSelection(e, old.size());
  std::string text = old;
  text.erase(e.selFirst, static_cast<size_t>(e.selEnd - e.selFirst));
  size_t room = text.size() >= e.limit ? 0 : e.limit - text.size();
  if (add.size() > room) add.resize(room);
  text.insert(e.selFirst, add);
  e.selFirst = e.selEnd = static_cast<USHORT>(e.selFirst + add.size());
  if (text != old) StoreText(hwnd, e, text);
  return MRFROMLONG(TRUE);
}

// Where the field draws its text: the box inside the edge (and the margin), the text as shown
// (one asterisk per character in an unreadable field) and the x at which character 0 would
// start, left of the box when the field is scrolled. CharX gives the x of any character from
// it; painting and the pointer both take their places from these two, nowhere else.
struct TextPlace {
  RECTL box;
  std::string shown;
  LONG x0;
};

LONG CharX(HPS hps, const TextPlace &t, size_t n) {
  return t.x0 + ctl::TextWidth(hps, t.shown.data(), std::min(n, t.shown.size()));
}

// The place of the text in a field of size rect with the first character e.firstChar shown,
// placed by ES_LEFT / ES_CENTER / ES_RIGHT while it fits.
TextPlace PlaceOf(HPS hps, HWND hwnd, const Entry &e, const RECTL &rect, std::string text) {
  ULONG style = ctl::StyleOf(hwnd);
  LONG inset = (style & ES_MARGIN) ? 3 : 1;
  TextPlace t{
      {rect.xLeft + inset, rect.yBottom + inset - 1, rect.xRight - inset, rect.yTop - inset + 1},
      std::move(text),
      0};
  if (style & ES_UNREADABLE) t.shown.assign(t.shown.size(), '*');
  size_t first = std::min<size_t>(e.firstChar, t.shown.size());
  LONG before = ctl::TextWidth(hps, t.shown.data(), first);
  LONG w = ctl::TextWidth(hps, t.shown.data(), t.shown.size()) - before;
  LONG room = t.box.xRight - t.box.xLeft, x = t.box.xLeft;
  if (w < room && (style & ES_CENTER))
    x += (room - w) / 2;
  else if (w < room && (style & ES_RIGHT))
    x += room - w;
  t.x0 = x - before;
  return t;
}

size_t CursorOf(const Entry &e) { return e.cursorAtFirst ? e.selFirst : e.selEnd; }

// The field's look: the entry-field colour (a read-only field the dialog background's grey),
// with ES_MARGIN a dark outline and a margin inside it; the text from the first character shown,
// the selection highlighted and, while the field has the focus, the cursor. A disabled field
// draws its text grey.
void Paint(HWND hwnd, const Entry &e) {
  ctl::PaintScope p(hwnd);
  if (!p.hps) return;
  LONG back = ctl::Color(hwnd, PP_BACKGROUNDCOLOR,
                         e.readOnly ? SYSCLR_DIALOGBACKGROUND : SYSCLR_ENTRYFIELD);
  WinFillRect(p.hps, &p.rect, back);
  if (ctl::StyleOf(hwnd) & ES_MARGIN)
    ctl::Outline(p.hps, p.rect, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
  TextPlace t = PlaceOf(p.hps, hwnd, e, p.rect, ctl::WindowText(hwnd));
  size_t first = std::min<size_t>(e.firstChar, t.shown.size());
  std::string from(t.shown, first);
  size_t sel0 = e.selFirst > first ? e.selFirst - first : 0,
         sel1 = e.selEnd > first ? e.selEnd - first : 0;
  LONG ink = ctl::InkOf(hwnd);
  ctl::DrawEditLine(p.hps, hwnd, t.box, CharX(p.hps, t, first), from, sel0, sel1, ink);
  if (ctl::HasFocus(hwnd) && CursorOf(e) >= first)
    ctl::DrawCursor(p.hps, t.box, CharX(p.hps, t, CursorOf(e)), ink);
}

// With ES_AUTOSCROLL the text moves as little as needed to show the cursor: the first character
// shown goes back to it, or on until the cursor (and its bar) lies inside the box. Characters
// hidden on the left come back while the rest of the text leaves room for them, so a text that
// got shorter (deleted from its end, or a new one) is not left scrolled out of view.
void ShowCursor(HWND hwnd, Entry &e) {
  if (!(ctl::StyleOf(hwnd) & ES_AUTOSCROLL)) return;
  HPS hps = WinGetPS(hwnd);
  if (!hps) return;
  RECTL rect{};
  WinQueryWindowRect(hwnd, &rect);
  std::string text = ctl::WindowText(hwnd);
  size_t cursor = std::min(CursorOf(e), text.size());
  if (cursor < e.firstChar) e.firstChar = static_cast<USHORT>(cursor);
  TextPlace t = PlaceOf(hps, hwnd, e, rect, text);
  LONG room = t.box.xRight - t.box.xLeft - 2;
  // The characters before the cursor that fit, counted back from it.
  if (CharX(hps, t, cursor) + 2 > t.box.xRight)
    e.firstChar = static_cast<USHORT>(ctl::FitBack(hps, t.shown.data(), cursor, cursor, room));
  e.firstChar =
      static_cast<USHORT>(ctl::FitBack(hps, t.shown.data(), e.firstChar, t.shown.size(), room));
  WinReleasePS(hps);
}

MRESULT SetReadOnly(HWND hwnd, Entry &e, bool on) {
  bool old = e.readOnly;
  e.readOnly = on;
  if (old != on) {
    WinSetWindowBits(hwnd, QWL_STYLE, on ? ES_READONLY : 0, ES_READONLY);
    WinInvalidateRect(hwnd, nullptr, FALSE);
  }
  return MRFROMLONG(old ? TRUE : FALSE);
}

// The field's text and selection as the shared editing code takes them.
ctl::EditState EditStateOf(HWND hwnd, Entry &e) {
  ctl::EditState s;
  s.text = ctl::WindowText(hwnd);
  ClampSelection(e, s.text.size());
  s.anchor = e.cursorAtFirst ? e.selEnd : e.selFirst;
  s.cursor = CursorOf(e);
  s.limit = e.limit;
  s.insert = e.insert;
  s.readOnly = e.readOnly;
  return s;
}

// Takes back what a key or the pointer moved or changed.
void Store(HWND hwnd, Entry &e, const ctl::EditState &s, ctl::EditResult r) {
  e.selFirst = static_cast<USHORT>(std::min(s.anchor, s.cursor));
  e.selEnd = static_cast<USHORT>(std::max(s.anchor, s.cursor));
  e.cursorAtFirst = s.cursor < s.anchor;
  if (r == ctl::EditResult::Changed) {
    StoreText(hwnd, e, s.text);
  } else {
    WinInvalidateRect(hwnd, nullptr, FALSE);
  }
  ShowCursor(hwnd, e);
}

// WM_CHAR: an editing key, a clipboard key, or one for the owner.
MRESULT Key(HWND hwnd, Entry &e, MPARAM mp1, MPARAM mp2) {
  ctl::EditState s = EditStateOf(hwnd, e);
  ctl::EditResult r = ctl::EditKey(s, mp1, mp2);
  e.insert = s.insert;
  switch (r) {
    case ctl::EditResult::NotMine: return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    case ctl::EditResult::Cut: Cut(hwnd, e); break;
    case ctl::EditResult::Copy: Copy(hwnd, e); return MRFROMLONG(TRUE);
    case ctl::EditResult::Paste:
      Paste(hwnd, e);
      e.cursorAtFirst = false;
      break;
    case ctl::EditResult::Taken: return MRFROMLONG(TRUE);
    case ctl::EditResult::Moved:
    case ctl::EditResult::Changed: Store(hwnd, e, s, r); return MRFROMLONG(TRUE);
  }
  ShowCursor(hwnd, e);
  return MRFROMLONG(TRUE);
}

// The character boundary under the pel column px of the field, from the places Paint draws at.
size_t BoundaryAt(HWND hwnd, const Entry &e, LONG px) {
  HPS hps = WinGetPS(hwnd);
  if (!hps) return CursorOf(e);
  RECTL rect{};
  WinQueryWindowRect(hwnd, &rect);
  TextPlace t = PlaceOf(hps, hwnd, e, rect, ctl::WindowText(hwnd));
  size_t at = ctl::NearestBoundary(hps, t.shown.data(), t.shown.size(), t.x0, px);
  WinReleasePS(hps);
  return at;
}

// Button 1 and the moves while it is held: the cursor and selection follow the pointer.
MRESULT Pointer(HWND hwnd, Entry &e, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ctl::EditPointer how = ctl::EditPointerMessage(hwnd, msg, mp2);
  if (how != ctl::EditPointer::None) {
    ctl::EditState s = EditStateOf(hwnd, e);
    if (ctl::EditPointerAt(s, how, BoundaryAt(hwnd, e, ctl::PointOf(mp1).x)) ==
        ctl::EditResult::Moved)
      Store(hwnd, e, s, ctl::EditResult::Moved);
  }
  if (msg == WM_MOUSEMOVE) return WinDefWindowProc(hwnd, msg, mp1, mp2);  // the pointer shown
  return MRFROMLONG(TRUE);
}

MRESULT EXPENTRY EntryWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto e = ctl::Record<Entry>(hwnd, msg);
  if (!e) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: return Create(hwnd, *e, mp1);
    case WM_SETWINDOWPARAMS: {
      std::string text;
      if (!ctl::TextOfParams(mp1, text)) return MRFROMLONG(FALSE);
      SetText(hwnd, *e, std::move(text));
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: return ctl::QueryParams(hwnd, mp1);
    case EM_SETTEXTLIMIT: e->limit = SHORT1FROMMP(mp1); return MRFROMLONG(TRUE);
    case EM_QUERYTEXTLIMIT: return MRFROMLONG(e->limit);
    case EM_QUERYCHANGED: {
      bool changed = e->changed;
      e->changed = false;
      return MRFROMLONG(changed ? TRUE : FALSE);
    }
    case EM_SETSEL: {
      USHORT a = SHORT1FROMMP(mp1), b = SHORT2FROMMP(mp1);
      e->selFirst = std::min(a, b);
      e->selEnd = std::max(a, b);
      e->cursorAtFirst = false;
      ClampSelection(*e, static_cast<size_t>(WinQueryWindowTextLength(hwnd)));
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    }
    case EM_QUERYSEL: return MRFROM2SHORT(e->selFirst, e->selEnd);
    case EM_SETREADONLY: return SetReadOnly(hwnd, *e, SHORT1FROMMP(mp1) != 0);
    case EM_QUERYREADONLY: return MRFROMLONG(e->readOnly ? TRUE : FALSE);
    case EM_CLEAR: return Clear(hwnd, *e);
    case EM_COPY: return Copy(hwnd, *e);
    case EM_CUT: return Cut(hwnd, *e);
    case EM_PASTE: return Paste(hwnd, *e);
    case EM_SETFIRSTCHAR: {
      auto len = static_cast<size_t>(WinQueryWindowTextLength(hwnd));
      if (SHORT1FROMMP(mp1) > len) return MRFROMLONG(FALSE);
      e->firstChar = SHORT1FROMMP(mp1);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    }
    case EM_QUERYFIRSTCHAR: return MRFROMSHORT(e->firstChar);
    case EM_SETINSERTMODE: {
      bool old = e->insert;
      e->insert = SHORT1FROMMP(mp1) != 0;
      return MRFROMLONG(old ? TRUE : FALSE);
    }
    case WM_CHAR: return Key(hwnd, *e, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP: return Pointer(hwnd, *e, msg, mp1, mp2);
    case WM_SETFOCUS:
      WinInvalidateRect(hwnd, nullptr, FALSE);  // the cursor comes or goes
      ctl::NotifyOwner(hwnd, SHORT1FROMMP(mp2) ? EN_SETFOCUS : EN_KILLFOCUS);
      return MRFROMLONG(0);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return MRFROMLONG(0);
    case WM_PAINT: Paint(hwnd, *e); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(entryfield, WC_ENTRYFIELD, EntryWndProc, CS_PARENTCLIP | CS_SYNCPAINT,
                  ctl::kStateWords);
