/*
 * scrollbar.cpp: the scroll bar class "#8" (SBS_VERT / SBS_HORZ): a position inside a range
 * (SBM_SETSCROLLBAR, SBM_SETPOS, SBM_QUERYPOS, SBM_QUERYRANGE) that the user asks to change.
 *
 * It paints a trough (SYSCLR_SCROLLBAR) between two raised arrow buttons and a raised thumb,
 * one bar's thickness long, at the position's place in the range (the first position at the
 * top or the left). Where the arrows, the shaft and the thumb lie comes from Place(), which
 * painting and the pointer share.
 *
 * The mouse and the keyboard: the owner hears WM_VSCROLL (SBS_VERT) or WM_HSCROLL (SBS_HORZ),
 * mp1 the scroll bar's id, mp2 MPFROM2SHORT(position, command). A press of button 1 on an arrow
 * is SB_LINEUP / SB_LINEDOWN (SB_LINELEFT / SB_LINERIGHT), on the shaft beside the thumb
 * SB_PAGEUP / SB_PAGEDOWN; held there, the command comes again after kRepeatDelay and then every
 * kRepeatEvery while the pointer is on that part (so a page repeat stops once the thumb has come
 * to the pointer). The thumb follows a drag, SB_SLIDERTRACK with the position under the pointer
 * on every move, SB_SLIDERPOSITION with it on the release. Every release ends with
 * SB_ENDSCROLL. The pointer is captured from the press to the release, the destruction or the
 * loss of the focus (which ends a press as its release would). With the focus, the arrows along
 * the bar, Page Up and Page Down are the line and page commands, Home and End SB_SLIDERPOSITION
 * with the first and the last position; the key's release gives SB_ENDSCROLL. The bar itself
 * moves only for SBM_SETPOS / SBM_SETSCROLLBAR: answering a command is the owner's. A disabled
 * scroll bar takes neither keys nor clicks.
 *
 * Not handled yet: the thumb size (SBM_SETTHUMBSIZE), SBS_AUTOTRACK, SBS_THUMBSIZE.
 */
#include "ctlpriv.h"
#include "sysclass.h"

#include <algorithm>

namespace {

// The parts a point can be on; the order is along the bar from the first position's end.
enum class Part { None, LineDec, PageDec, Thumb, PageInc, LineInc };

struct ScrollBar {
  SHORT pos = 0, first = 0, last = 0;
  Part held = Part::None;  // what button 1 was pressed on, until its release
  POINTL at{};             // the pointer while held (window coordinates)
  LONG grab = 0;           // a thumb drag: the pointer's distance from the thumb's start
  SHORT track = 0;         // a thumb drag: the position under the pointer
  bool keyHeld = false;    // a key that scrolls is down and its release is still to come
  void Clamp() { pos = std::clamp(pos, first, std::max(first, last)); }
};

// Where the parts lie, as distances along the bar from its first position's end (the top of a
// vertical bar, the left of a horizontal one): the arrows [0, arrow) and [length - arrow,
// length), the shaft between them, the thumb [thumbAt, thumbAt + thumb) in it (thumb 0: no room).
struct Places {
  bool vert;
  LONG w, h;  // the window
  LONG length, arrow, shaft, thumb, thumbAt;
};

Places Place(HWND hwnd, const ScrollBar &s, SHORT pos) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  Places p{};
  p.vert = (ctl::StyleOf(hwnd) & SBS_VERT) != 0;
  p.w = r.xRight;
  p.h = r.yTop;
  LONG across = p.vert ? p.w : p.h;
  p.length = p.vert ? p.h : p.w;
  p.arrow = std::max<LONG>(0, std::min(across, p.length / 2));
  p.shaft = p.length - 2 * p.arrow;
  p.thumb = std::max<LONG>(0, std::min(p.shaft, across));
  LONG span = std::max(0, s.last - s.first), room = p.shaft - p.thumb;
  p.thumbAt = p.arrow + (span > 0 && room > 0 ? (LONG)(pos - s.first) * room / span : 0);
  return p;
}

// The window rectangle of the stretch [from, to) along the bar.
RECTL Stretch(const Places &p, LONG from, LONG to) {
  return p.vert ? RECTL{0, p.h - to, p.w, p.h - from} : RECTL{from, 0, to, p.h};
}

// The distance along the bar of a point in window coordinates.
LONG Along(const Places &p, LONG x, LONG y) { return p.vert ? p.h - 1 - y : x; }

Part PartAt(const Places &p, LONG x, LONG y) {
  if (x < 0 || y < 0 || x >= p.w || y >= p.h) return Part::None;
  LONG u = Along(p, x, y);
  if (u < p.arrow) return Part::LineDec;
  if (u >= p.length - p.arrow) return Part::LineInc;
  if (p.thumb == 0) return Part::None;  // no shaft to speak of
  if (u < p.thumbAt) return Part::PageDec;
  if (u >= p.thumbAt + p.thumb) return Part::PageInc;
  return Part::Thumb;
}

// The position whose thumb starts at `at` along the bar (kept inside the shaft).
SHORT PosOfThumbAt(const Places &p, const ScrollBar &s, LONG at) {
  LONG span = std::max(0, s.last - s.first), room = p.shaft - p.thumb;
  if (span == 0 || room <= 0) return s.first;
  LONG off = std::clamp<LONG>(at - p.arrow, 0, room);
  return static_cast<SHORT>(s.first + (off * span + room / 2) / room);
}

// ---- Drawing ----

// A raised button with a triangle pointing to `dir` (0 up, 1 down, 2 left, 3 right).
void Arrow(HPS hps, const RECTL &b, int dir, LONG face, LONG ink) {
  WinFillRect(hps, const_cast<RECTL *>(&b), face);
  ctl::Bevel(hps, b, true);
  LONG cx = (b.xLeft + b.xRight) / 2, cy = (b.yBottom + b.yTop) / 2;
  LONG n = std::max<LONG>(2, std::min(b.xRight - b.xLeft, b.yTop - b.yBottom) / 4);
  for (LONG i = 0; i < n; i++) {  // rows of the triangle, from its tip
    RECTL r;
    switch (dir) {
      case 0: r = {cx - i, cy + n / 2 - i, cx + i + 1, cy + n / 2 - i + 1}; break;
      case 1: r = {cx - i, cy - n / 2 + i, cx + i + 1, cy - n / 2 + i + 1}; break;
      case 2: r = {cx - n / 2 + i, cy - i, cx - n / 2 + i + 1, cy + i + 1}; break;
      default: r = {cx + n / 2 - i, cy - i, cx + n / 2 - i + 1, cy + i + 1}; break;
    }
    WinFillRect(hps, &r, ink);
  }
}

// The thumb is drawn where a drag has it, else at the position.
void Paint(HWND hwnd, const ScrollBar &s) {
  ctl::PaintScope ps(hwnd);
  if (!ps.hps) return;
  Places p = Place(hwnd, s, s.held == Part::Thumb ? s.track : s.pos);
  LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);
  LONG ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
  WinFillRect(ps.hps, &ps.rect, WinQuerySysColor(HWND_DESKTOP, SYSCLR_SCROLLBAR, 0));
  Arrow(ps.hps, Stretch(p, 0, p.arrow), p.vert ? 0 : 2, face, ink);
  Arrow(ps.hps, Stretch(p, p.length - p.arrow, p.length), p.vert ? 1 : 3, face, ink);
  if (p.thumb > 0) {
    RECTL t = Stretch(p, p.thumbAt, p.thumbAt + p.thumb);
    WinFillRect(ps.hps, &t, face);
    ctl::Bevel(ps.hps, t, true);
  }
}

// ---- The mouse and the keyboard ----

// Tells the owner a command. False when the owner destroyed the scroll bar meanwhile: the
// caller must not touch s any more.
bool Tell(HWND hwnd, const ScrollBar &s, USHORT cmd, SHORT pos = 0) {
  bool vert = (ctl::StyleOf(hwnd) & SBS_VERT) != 0;
  WinSendMsg(ctl::OwnerOf(hwnd), vert ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(ctl::IdOf(hwnd)),
             MPFROM2SHORT(pos, cmd));
  return ctl::StateOf<ScrollBar>(hwnd) == &s;
}

// The command of a held arrow or shaft part.
USHORT CommandOf(Part part) {
  switch (part) {
    case Part::LineDec: return SB_LINEUP;
    case Part::PageDec: return SB_PAGEUP;
    case Part::PageInc: return SB_PAGEDOWN;
    case Part::LineInc: return SB_LINEDOWN;
    default: return 0;
  }
}

// A frame's own scroll bars leave the focus where it is (the client keeps the keys); a scroll
// bar of its own takes it, as the other controls do.
bool TakesFocus(HWND hwnd) {
  USHORT id = ctl::IdOf(hwnd);
  return !((id == FID_VERTSCROLL || id == FID_HORZSCROLL) &&
           ctl::IsClass(WinQueryWindow(hwnd, QW_PARENT), WC_FRAME));
}

MRESULT Press(HWND hwnd, ScrollBar &s, MPARAM mp1) {
  if (!WinIsWindowEnabled(hwnd) || s.held != Part::None) return MRFROMLONG(TRUE);
  if (TakesFocus(hwnd) && WinQueryFocus(HWND_DESKTOP) != hwnd) {
    WinSetFocus(HWND_DESKTOP, hwnd);
    if (ctl::StateOf<ScrollBar>(hwnd) != &s) return MRFROMLONG(TRUE);  // gone with the focus
  }
  Places p = Place(hwnd, s, s.pos);
  s.at = ctl::PointOf(mp1);
  Part part = PartAt(p, s.at.x, s.at.y);
  if (part == Part::None) return MRFROMLONG(TRUE);
  WinSetCapture(HWND_DESKTOP, hwnd);
  s.held = part;
  if (part == Part::Thumb) {
    s.grab = Along(p, s.at.x, s.at.y) - p.thumbAt;
    s.track = s.pos;
    return MRFROMLONG(TRUE);
  }
  ctl::StartRepeat(hwnd);
  Tell(hwnd, s, CommandOf(part));
  return MRFROMLONG(TRUE);
}

// While held the capture brings every pointer move here: a dragged thumb follows it, a held
// arrow or shaft notes where it is for the repeat.
MRESULT Move(HWND hwnd, ScrollBar &s, MPARAM mp1, MPARAM mp2) {
  if (s.held != Part::None) s.at = ctl::PointOf(mp1);
  if (s.held == Part::Thumb) {
    Places p = Place(hwnd, s, s.pos);
    SHORT track = PosOfThumbAt(p, s, Along(p, s.at.x, s.at.y) - s.grab);
    if (track != s.track) {
      s.track = track;
      WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    if (!Tell(hwnd, s, SB_SLIDERTRACK, track)) return MRFROMLONG(TRUE);
  }
  return WinDefWindowProc(hwnd, WM_MOUSEMOVE, mp1, mp2);
}

MRESULT Repeat(HWND hwnd, ScrollBar &s, MPARAM mp1, MPARAM mp2) {
  if (SHORT1FROMMP(mp1) != ctl::kRepeatTimer) return WinDefWindowProc(hwnd, WM_TIMER, mp1, mp2);
  if (s.held == Part::None || s.held == Part::Thumb || WinQueryCapture(HWND_DESKTOP) != hwnd) {
    // The capture went elsewhere without a release here: nothing is held any more.
    ctl::StopRepeat(hwnd);
    if (s.held != Part::Thumb) s.held = Part::None;
    return MRFROMLONG(0);
  }
  ctl::NextRepeat(hwnd);
  if (PartAt(Place(hwnd, s, s.pos), s.at.x, s.at.y) == s.held) Tell(hwnd, s, CommandOf(s.held));
  return MRFROMLONG(0);
}

MRESULT Release(HWND hwnd, ScrollBar &s) {
  Part was = s.held;
  if (was == Part::None) return MRFROMLONG(TRUE);
  ctl::StopRepeat(hwnd);
  s.held = Part::None;
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  if (was == Part::Thumb) {
    WinInvalidateRect(hwnd, nullptr, FALSE);  // back to the position, unless the owner sets it
    if (!Tell(hwnd, s, SB_SLIDERPOSITION, s.track)) return MRFROMLONG(TRUE);
  }
  Tell(hwnd, s, SB_ENDSCROLL);
  return MRFROMLONG(TRUE);
}

// The keys a scroll bar answers: which bar, the command, the position it names.
struct KeyRow {
  USHORT vk;
  int bar;  // 1 vertical only, 2 horizontal only, 3 both
  USHORT cmd;
  bool last;  // SB_SLIDERPOSITION: the last position, else the first
};
constexpr KeyRow kKeys[] = {
    {VK_UP, 1, SB_LINEUP, false},           {VK_DOWN, 1, SB_LINEDOWN, false},
    {VK_LEFT, 2, SB_LINELEFT, false},       {VK_RIGHT, 2, SB_LINERIGHT, false},
    {VK_PAGEUP, 3, SB_PAGEUP, false},       {VK_PAGEDOWN, 3, SB_PAGEDOWN, false},
    {VK_HOME, 3, SB_SLIDERPOSITION, false}, {VK_END, 3, SB_SLIDERPOSITION, true},
};

MRESULT Key(HWND hwnd, ScrollBar &s, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
  int bar = (ctl::StyleOf(hwnd) & SBS_VERT) ? 1 : 2;
  const KeyRow *row = nullptr;
  if ((fs & KC_VIRTUALKEY) && !(fs & (KC_CTRL | KC_ALT)) && WinIsWindowEnabled(hwnd))
    for (const KeyRow &k : kKeys)
      if (k.vk == vk && (k.bar & bar)) row = &k;
  if (!row) return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  if (fs & KC_KEYUP) {
    if (s.keyHeld) {
      s.keyHeld = false;
      Tell(hwnd, s, SB_ENDSCROLL);
    }
    return MRFROMLONG(TRUE);
  }
  s.keyHeld = true;
  if (row->cmd == SB_SLIDERPOSITION)
    Tell(hwnd, s, row->cmd, row->last ? std::max(s.first, s.last) : s.first);
  else
    Tell(hwnd, s, row->cmd);
  return MRFROMLONG(TRUE);
}

// The focus going elsewhere while a button or key is held ends it as its release would: the bar
// must not go on scrolling behind the window that has the focus now.
void LoseFocus(HWND hwnd, ScrollBar &s) {
  if (s.held != Part::None) {
    Release(hwnd, s);
    if (ctl::StateOf<ScrollBar>(hwnd) != &s) return;
  }
  if (s.keyHeld) {
    s.keyHeld = false;
    Tell(hwnd, s, SB_ENDSCROLL);
  }
}

MRESULT EXPENTRY ScrollBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto s = ctl::Record<ScrollBar>(hwnd, msg);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case SBM_SETSCROLLBAR:
      s->first = static_cast<SHORT>(SHORT1FROMMP(mp2));
      s->last = static_cast<SHORT>(SHORT2FROMMP(mp2));
      s->pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
      s->Clamp();
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case SBM_SETPOS:
      s->pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
      s->Clamp();
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case SBM_QUERYPOS: return MRFROMSHORT(s->pos);
    case SBM_QUERYRANGE: return MRFROM2SHORT(s->first, s->last);
    case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_SCROLLBAR);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: return Press(hwnd, *s, mp1);
    case WM_BUTTON1UP: return Release(hwnd, *s);
    case WM_MOUSEMOVE: return Move(hwnd, *s, mp1, mp2);
    case WM_TIMER: return Repeat(hwnd, *s, mp1, mp2);
    case WM_CHAR: return Key(hwnd, *s, mp1, mp2);
    case WM_SETFOCUS:
      if (!SHORT1FROMMP(mp2)) LoseFocus(hwnd, *s);
      break;
    case WM_DESTROY:
      // Destroyed while held: the capture is given back (the timer goes with the window).
      if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      break;
    case WM_ENABLE: WinInvalidateRect(hwnd, nullptr, FALSE); return MRFROMLONG(0);
    case WM_PAINT: Paint(hwnd, *s); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(scrollbar, WC_SCROLLBAR, ScrollBarWndProc, CS_PARENTCLIP | CS_SYNCPAINT,
                  ctl::kStateWords);
