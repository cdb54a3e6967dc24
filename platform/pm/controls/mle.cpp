/*
 * mle.cpp: the multi-line edit class "#10". The MLE keeps its whole text itself, of any length,
 * with its line ends exactly as they were set (no conversion between "\n" and "\r\n"), and
 * stores it as its window text too, so that WinQueryWindowText in any program reads it
 * without asking the MLE (with a buffer of cch bytes: the first cch - 1 characters). The
 * desktop holds window texts up to its largest text (a little under 128 KiB); the MLE's own
 * copy, which MLM_QUERYTEXTLENGTH, MLM_INSERT and MLM_DELETE use, has no such bound. The text
 * limit (MLM_SETTEXTLIMIT) is none by default. Every change of the text tells the owner
 * MLN_CHANGE; the focus, MLN_SETFOCUS and MLN_KILLFOCUS.
 *
 * MLM_COPY puts the selection on the clipboard, MLM_CUT copies and deletes it, MLM_CLEAR deletes
 * it, MLM_PASTE replaces it with the clipboard's text as MLM_INSERT does (what does not fit
 * under the limit is left out); each answers the count of characters it copied, deleted or
 * inserted. A read-only MLE copies only.
 *
 * Typing (WM_CHAR): the editing keys of editkeys.cpp (Enter a "\n"), the clipboard keys through
 * MLM_CUT, MLM_COPY and MLM_PASTE. The pointer (Pointer): a press of button 1 takes the focus
 * and puts the cursor at the character boundary under the pointer on the line under it (beyond
 * a line's end: its end; below the last line: the end of the text), with Shift extending the
 * selection; a drag selects, also past the edges (the view follows the cursor).
 *
 * Not handled yet: a double click selecting a word (it places the cursor as a press does), word
 * wrap and line messages (MLM_QUERYLINECOUNT, MLM_CHARFROMLINE, ...), import and export
 * buffers, undo, MLM_SETFORMATRECT, scroll bars.
 *
 * Drawing (Paint): the lines ("\n", "\r\n" and "\r" each end one) in a view that moves as
 * little as needed to show the cursor's line and column (and back while the text hidden above
 * or on the left would fit), the selection highlighted with or without the focus, the cursor
 * only with it. Where each character is drawn comes from one place (ViewOf, LineTop, CharX),
 * which the pointer reads too.
 */
#include <algorithm>
#include <vector>

#include "ctlpriv.h"
#include "plat.h"
#include "sysclass.h"

namespace {

struct Mle {
  std::string text;
  LONG limit = -1;             // -1: none
  IPT anchor = 0, cursor = 0;  // the selection runs between them
  bool changed = false;        // since MLM_SETCHANGED FALSE
  bool readOnly = false;
  bool insert = true;      // insert mode, else overwrite
  LONG top = 0, left = 0;  // the view: the first line and the first column shown
};

IPT Clamp(const Mle &m, IPT ipt) {
  return std::clamp<IPT>(ipt, 0, static_cast<IPT>(m.text.size()));
}
IPT SelFirst(const Mle &m) { return std::min(Clamp(m, m.anchor), Clamp(m, m.cursor)); }
IPT SelEnd(const Mle &m) { return std::max(Clamp(m, m.anchor), Clamp(m, m.cursor)); }

// The text changed: store it for the desktop and tell the owner.
void Changed(HWND hwnd, Mle &m) {
  ctl::StoreText(hwnd, m.text);
  m.anchor = Clamp(m, m.anchor);
  m.cursor = Clamp(m, m.cursor);
  m.changed = true;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  ctl::NotifyOwner(hwnd, MLN_CHANGE);
}

// Room left under the limit for n more characters.
size_t Room(const Mle &m, size_t n) {
  if (m.limit < 0) return n;
  size_t lim = static_cast<size_t>(m.limit);
  return m.text.size() >= lim ? 0 : std::min(n, lim - m.text.size());
}

MRESULT Create(HWND hwnd, Mle &m) {
  m.text = ctl::WindowText(hwnd);
  m.readOnly = (ctl::StyleOf(hwnd) & MLS_READONLY) != 0;
  return MRFROMLONG(FALSE);
}

// WinSetWindowText: the whole text replaced, cut to the limit.
MRESULT SetText(HWND hwnd, Mle &m, MPARAM mp1) {
  std::string text;
  if (!ctl::TextOfParams(mp1, text)) return MRFROMLONG(FALSE);
  if (m.limit >= 0 && text.size() > static_cast<size_t>(m.limit))
    text.resize(static_cast<size_t>(m.limit));
  m.text = std::move(text);
  m.anchor = m.cursor = 0;
  Changed(hwnd, m);
  return MRFROMLONG(TRUE);
}

// MLM_SETTEXTLIMIT: 0 when set; 1 (the limit unchanged) when the text is already longer.
MRESULT SetLimit(Mle &m, LONG limit) {
  if (limit >= 0 && m.text.size() > static_cast<size_t>(limit)) return MRFROMLONG(1);
  m.limit = limit < 0 ? -1 : limit;
  return MRFROMLONG(0);
}

// add replaces the selection; what does not fit under the limit is left out. The count of
// characters inserted.
size_t Replace(HWND hwnd, Mle &m, std::string add) {
  IPT first = SelFirst(m), end = SelEnd(m);
  m.text.erase(static_cast<size_t>(first), static_cast<size_t>(end - first));
  add.resize(Room(m, add.size()));
  m.text.insert(static_cast<size_t>(first), add);
  m.anchor = m.cursor = first + static_cast<IPT>(add.size());
  Changed(hwnd, m);
  return add.size();
}

// MLM_INSERT: the count of characters inserted; 0 for a read-only MLE or a text that cannot be
// read.
MRESULT Insert(HWND hwnd, Mle &m, MPARAM mp1) {
  std::string add;
  if (m.readOnly || !ctl::ReadText(static_cast<const char *>(PVOIDFROMMP(mp1)), 1u << 24, add))
    return MRFROMLONG(0);
  return MRFROMLONG(Replace(hwnd, m, std::move(add)));
}

// MLM_COPY: the selection onto the clipboard; the count copied, 0 when nothing is selected or
// the clipboard cannot be had.
MRESULT Copy(HWND hwnd, const Mle &m) {
  IPT first = SelFirst(m), end = SelEnd(m);
  if (first == end) return MRFROMLONG(0);
  std::string_view sel(m.text.data() + first, static_cast<size_t>(end - first));
  return MRFROMLONG(plat::PutClipboardText(WinQueryAnchorBlock(hwnd), sel) ? sel.size() : 0);
}

// MLM_CLEAR: the selection deleted; the count deleted, 0 in a read-only MLE.
MRESULT Clear(HWND hwnd, Mle &m) {
  IPT first = SelFirst(m), end = SelEnd(m);
  if (m.readOnly || first == end) return MRFROMLONG(0);
  Replace(hwnd, m, std::string());
  return MRFROMLONG(end - first);
}

// MLM_CUT: copied, then deleted; the count cut.
MRESULT Cut(HWND hwnd, Mle &m) {
  if (m.readOnly || !LONGFROMMR(Copy(hwnd, m))) return MRFROMLONG(0);
  return Clear(hwnd, m);
}

// MLM_PASTE: the clipboard's text replaces the selection; the count inserted, 0 in a read-only
// MLE or when the clipboard holds no text.
MRESULT Paste(HWND hwnd, Mle &m) {
  std::string add;
  if (m.readOnly || !plat::GetClipboardText(WinQueryAnchorBlock(hwnd), add)) return MRFROMLONG(0);
  return MRFROMLONG(Replace(hwnd, m, std::move(add)));
}

// MLM_DELETE: count characters from first; the count deleted.
MRESULT Delete(HWND hwnd, Mle &m, IPT first, LONG count) {
  if (m.readOnly || first < 0 || count <= 0 || first >= static_cast<IPT>(m.text.size()))
    return MRFROMLONG(0);
  size_t n =
      std::min<size_t>(static_cast<size_t>(count), m.text.size() - static_cast<size_t>(first));
  m.text.erase(static_cast<size_t>(first), n);
  m.anchor = m.cursor = first;
  Changed(hwnd, m);
  return MRFROMLONG(n);
}

// One line of the text: where it starts and its length without the line end.
struct Line {
  size_t start, len;
};

// The lines of the text: "\n", "\r\n" and "\r" each end one.
std::vector<Line> LinesOf(const std::string &t) {
  std::vector<Line> lines;
  size_t start = 0;
  for (size_t i = 0; i < t.size(); i++) {
    if (t[i] != '\n' && t[i] != '\r') continue;
    lines.push_back({start, i - start});
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') i++;
    start = i + 1;
  }
  lines.push_back({start, t.size() - start});
  return lines;
}

// Moves the view as little as needed to show the cursor: cursor line in the lines shown, its
// column within the width. Lines and columns hidden above and on the left come back while the
// rest (the lines down to the last, the cursor's line to its end) leaves room for them, so a
// text that got shorter is not left scrolled out of view.
void ScrollToCursor(HPS hps, Mle &m, const std::vector<Line> &lines, LONG rows, LONG width) {
  auto cur = static_cast<size_t>(Clamp(m, m.cursor));
  auto count = static_cast<LONG>(lines.size());
  LONG row = 0;
  while (row + 1 < count && lines[static_cast<size_t>(row) + 1].start <= cur) row++;
  m.top = std::clamp<LONG>(m.top, row - rows + 1, row);
  m.top = std::clamp<LONG>(m.top, 0, std::max<LONG>(0, count - rows));
  const Line &l = lines[static_cast<size_t>(row)];
  auto col = static_cast<LONG>(std::min(cur - l.start, l.len));
  m.left = std::clamp<LONG>(m.left, 0, col);
  const char *line = m.text.data() + l.start;
  if (ctl::TextWidth(hps, line + m.left, static_cast<size_t>(col - m.left)) > width - 2)
    m.left = static_cast<LONG>(
        ctl::FitBack(hps, line, static_cast<size_t>(col), static_cast<size_t>(col), width - 2));
  m.left =
      static_cast<LONG>(ctl::FitBack(hps, line, static_cast<size_t>(m.left), l.len, width - 2));
}

// Where the MLE draws its text: the box inside the edge, the height of a line and the lines.
// With the view (top, left) it says where every character is drawn (LineTop, CharX); painting
// and the pointer both take their places from these, nowhere else.
struct View {
  RECTL box;
  LONG lineH;
  std::vector<Line> lines;
};

View ViewOf(HPS hps, HWND hwnd, const Mle &m, const RECTL &rect) {
  LONG inset = (ctl::StyleOf(hwnd) & MLS_BORDER) ? 2 : 1;
  return View{
      {rect.xLeft + inset + 1, rect.yBottom + inset, rect.xRight - inset, rect.yTop - inset},
      std::max<LONG>(1, ctl::LineHeight(hps)),
      LinesOf(m.text)};
}

// The top of line i's row (rows above the view's first line lie above the box).
LONG LineTop(const Mle &m, const View &v, size_t i) {
  return v.box.yTop - (static_cast<LONG>(i) - m.top) * v.lineH;
}

// The x of character `at` (within line i, up to its end): the view's first column at the box's
// left edge.
LONG CharX(HPS hps, const Mle &m, const View &v, size_t i, size_t at) {
  const Line &l = v.lines[i];
  const char *line = m.text.data() + l.start;
  size_t left = std::min(static_cast<size_t>(std::max<LONG>(m.left, 0)), l.len);
  size_t col = std::min(at - std::min(at, l.start), l.len);
  return v.box.xLeft + ctl::TextWidth(hps, line, col) - ctl::TextWidth(hps, line, left);
}

// The MLE's look: the entry-field colour, with MLS_BORDER a dark outline; the lines from the
// view's first line and column, the selection highlighted, and while the MLE has the focus the
// cursor, which the view follows. A disabled MLE draws its text grey.
void Paint(HWND hwnd, Mle &m) {
  ctl::PaintScope p(hwnd);
  if (!p.hps) return;
  WinFillRect(p.hps, &p.rect, ctl::Color(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_ENTRYFIELD));
  if (ctl::StyleOf(hwnd) & MLS_BORDER)
    ctl::Outline(p.hps, p.rect, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
  View v = ViewOf(p.hps, hwnd, m, p.rect);
  const RECTL &box = v.box;
  ScrollToCursor(p.hps, m, v.lines, std::max<LONG>(1, (box.yTop - box.yBottom) / v.lineH),
                 box.xRight - box.xLeft);
  auto sel0 = static_cast<size_t>(SelFirst(m)), sel1 = static_cast<size_t>(SelEnd(m));
  auto cur = static_cast<size_t>(Clamp(m, m.cursor));
  LONG ink = ctl::InkOf(hwnd);
  bool focus = ctl::HasFocus(hwnd);
  for (size_t i = static_cast<size_t>(m.top); i < v.lines.size() && LineTop(m, v, i) > box.yBottom;
       i++) {
    const Line &l = v.lines[i];
    size_t from = l.start + std::min(static_cast<size_t>(m.left), l.len);
    std::string shown = m.text.substr(from, l.start + l.len - from);
    LONG y = LineTop(m, v, i);
    RECTL row{box.xLeft, std::max(y - v.lineH, box.yBottom), box.xRight, y};
    auto rel = [&](size_t at) { return at > from ? at - from : 0; };
    ctl::DrawEditLine(p.hps, hwnd, row, CharX(p.hps, m, v, i, from), shown, rel(sel0), rel(sel1),
                      ink);
    if (focus && cur >= from && cur <= l.start + l.len)
      ctl::DrawCursor(p.hps, row, CharX(p.hps, m, v, i, cur), ink);
  }
}

// The text position under a point of the MLE, from the places Paint draws at: on the line under
// the point (above the first line: the first; below the last: the end of the text), the
// character boundary nearest to it (beyond the end of the line: its end).
IPT PositionAt(HWND hwnd, const Mle &m, LONG px, LONG py) {
  HPS hps = WinGetPS(hwnd);
  if (!hps) return Clamp(m, m.cursor);
  RECTL rect{};
  WinQueryWindowRect(hwnd, &rect);
  View v = ViewOf(hps, hwnd, m, rect);
  LONG down = v.box.yTop - py;  // pels below the view's first line's top; floor division
  LONG row = m.top + (down >= 0 ? down / v.lineH : -((-down + v.lineH - 1) / v.lineH));
  IPT at = static_cast<IPT>(m.text.size());
  if (row < static_cast<LONG>(v.lines.size())) {
    auto i = static_cast<size_t>(std::max<LONG>(row, 0));
    const Line &l = v.lines[i];
    LONG x0 = CharX(hps, m, v, i, l.start);
    at = static_cast<IPT>(l.start +
                          ctl::NearestBoundary(hps, m.text.data() + l.start, l.len, x0, px));
  }
  WinReleasePS(hps);
  return at;
}

MRESULT QuerySel(const Mle &m, ULONG which) {
  switch (which) {
    case MLFQS_MINMAXSEL: return MRFROM2SHORT(SelFirst(m), SelEnd(m));
    case MLFQS_MINSEL: return MRFROMLONG(SelFirst(m));
    case MLFQS_MAXSEL: return MRFROMLONG(SelEnd(m));
    case MLFQS_ANCHORSEL: return MRFROMLONG(Clamp(m, m.anchor));
    case MLFQS_CURSORSEL: return MRFROMLONG(Clamp(m, m.cursor));
  }
  return MRFROMLONG(0);
}

// The MLE's text and selection as the shared editing code takes them (the text moved out:
// Store moves it back).
ctl::EditState EditStateOf(Mle &m) {
  ctl::EditState s;
  s.text = std::move(m.text);
  s.anchor = static_cast<size_t>(std::max<IPT>(m.anchor, 0));
  s.cursor = static_cast<size_t>(std::max<IPT>(m.cursor, 0));
  s.limit = m.limit < 0 ? SIZE_MAX : static_cast<size_t>(m.limit);
  s.insert = m.insert;
  s.readOnly = m.readOnly;
  s.multiLine = true;
  return s;
}

// Takes back the text, and the selection when a key or the pointer moved or changed it.
void Store(HWND hwnd, Mle &m, ctl::EditState &s, ctl::EditResult r) {
  m.text = std::move(s.text);
  m.insert = s.insert;
  if (r != ctl::EditResult::Moved && r != ctl::EditResult::Changed) return;
  m.anchor = static_cast<IPT>(s.anchor);
  m.cursor = static_cast<IPT>(s.cursor);
  if (r == ctl::EditResult::Changed)
    Changed(hwnd, m);
  else
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

// WM_CHAR: an editing key, a clipboard key, or one for the owner.
MRESULT Key(HWND hwnd, Mle &m, MPARAM mp1, MPARAM mp2) {
  ctl::EditState s = EditStateOf(m);
  ctl::EditResult r = ctl::EditKey(s, mp1, mp2);
  Store(hwnd, m, s, r);
  switch (r) {
    case ctl::EditResult::NotMine: return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
    case ctl::EditResult::Cut: Cut(hwnd, m); break;
    case ctl::EditResult::Copy: Copy(hwnd, m); break;
    case ctl::EditResult::Paste: Paste(hwnd, m); break;
    case ctl::EditResult::Taken:
    case ctl::EditResult::Moved:
    case ctl::EditResult::Changed: break;
  }
  return MRFROMLONG(TRUE);
}

// Button 1 and the moves while it is held: the cursor and selection follow the pointer.
MRESULT Pointer(HWND hwnd, Mle &m, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ctl::EditPointer how = ctl::EditPointerMessage(hwnd, msg, mp2);
  if (how != ctl::EditPointer::None) {
    POINTL pt = ctl::PointOf(mp1);
    IPT at = PositionAt(hwnd, m, pt.x, pt.y);
    ctl::EditState s = EditStateOf(m);
    ctl::EditResult r = ctl::EditPointerAt(s, how, static_cast<size_t>(at));
    Store(hwnd, m, s, r);
  }
  if (msg == WM_MOUSEMOVE) return WinDefWindowProc(hwnd, msg, mp1, mp2);  // the pointer shown
  return MRFROMLONG(TRUE);
}

MRESULT EXPENTRY MleWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto m = ctl::Record<Mle>(hwnd, msg);
  if (!m) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: return Create(hwnd, *m);
    case WM_SETWINDOWPARAMS: return SetText(hwnd, *m, mp1);
    case WM_QUERYWINDOWPARAMS: return ctl::QueryParams(hwnd, mp1);
    case MLM_SETTEXTLIMIT: return SetLimit(*m, LONGFROMMP(mp1));
    case MLM_QUERYTEXTLIMIT: return MRFROMLONG(m->limit);
    case MLM_QUERYTEXTLENGTH: return MRFROMLONG(m->text.size());
    case MLM_INSERT: return Insert(hwnd, *m, mp1);
    case MLM_DELETE: return Delete(hwnd, *m, LONGFROMMP(mp1), LONGFROMMP(mp2));
    case MLM_COPY: return Copy(hwnd, *m);
    case MLM_CUT: return Cut(hwnd, *m);
    case MLM_CLEAR: return Clear(hwnd, *m);
    case MLM_PASTE: return Paste(hwnd, *m);
    case MLM_SETSEL:
      m->anchor = Clamp(*m, LONGFROMMP(mp1));
      m->cursor = Clamp(*m, LONGFROMMP(mp2));
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case MLM_QUERYSEL: return QuerySel(*m, LONGFROMMP(mp1));
    case MLM_SETREADONLY: {
      bool old = m->readOnly;
      m->readOnly = SHORT1FROMMP(mp1) != 0;
      if (old != m->readOnly)
        WinSetWindowBits(hwnd, QWL_STYLE, m->readOnly ? MLS_READONLY : 0, MLS_READONLY);
      return MRFROMLONG(old ? TRUE : FALSE);
    }
    case MLM_QUERYREADONLY: return MRFROMLONG(m->readOnly ? TRUE : FALSE);
    case MLM_QUERYCHANGED: return MRFROMLONG(m->changed ? TRUE : FALSE);
    case MLM_SETCHANGED: {
      bool old = m->changed;
      m->changed = SHORT1FROMMP(mp1) != 0;
      return MRFROMLONG(old ? TRUE : FALSE);
    }
    case WM_CHAR: return Key(hwnd, *m, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP: return Pointer(hwnd, *m, msg, mp1, mp2);
    case WM_SETFOCUS:
      WinInvalidateRect(hwnd, nullptr, FALSE);  // the cursor comes or goes
      ctl::NotifyOwner(hwnd, SHORT1FROMMP(mp2) ? MLN_SETFOCUS : MLN_KILLFOCUS);
      return MRFROMLONG(0);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_MLE);
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return MRFROMLONG(0);
    case WM_PAINT: Paint(hwnd, *m); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(mle, WC_MLE, MleWndProc, CS_PARENTCLIP | CS_SYNCPAINT, ctl::kStateWords);
