/*
 * scrollbar.cpp: the scroll bar class "#8" (SBS_VERT / SBS_HORZ), as far as frames need it now:
 * a position inside a range (SBM_SETSCROLLBAR, SBM_SETPOS, SBM_QUERYPOS, SBM_QUERYRANGE).
 *
 * It paints a trough (SYSCLR_SCROLLBAR) between two raised arrow buttons and a raised thumb,
 * one bar's thickness long, at the position's place in the range.
 *
 * Not handled yet: the mouse and the keyboard (WM_VSCROLL / WM_HSCROLL to the owner), the thumb
 * size (SBM_SETTHUMBSIZE).
 */
#include "ctlpriv.h"
#include "sysclass.h"

#include <algorithm>

namespace {

struct ScrollBar {
  SHORT pos = 0, first = 0, last = 0;
  void Clamp() { pos = std::clamp(pos, first, std::max(first, last)); }
};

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

void Paint(HWND hwnd, const ScrollBar &s) {
  ctl::PaintScope p(hwnd);
  if (!p.hps) return;
  bool vert = (ctl::StyleOf(hwnd) & SBS_VERT) != 0;
  LONG w = p.rect.xRight, h = p.rect.yTop;
  LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);
  LONG ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
  WinFillRect(p.hps, &p.rect, WinQuerySysColor(HWND_DESKTOP, SYSCLR_SCROLLBAR, 0));
  LONG a = vert ? std::min(w, h / 2) : std::min(h, w / 2);  // arrow button size
  LONG len = (vert ? h : w) - 2 * a, span = std::max(0, s.last - s.first);
  LONG thumb = std::min(len, vert ? w : h);
  LONG at = a + (span > 0 && len > thumb ? (LONG)(s.pos - s.first) * (len - thumb) / span : 0);
  if (vert) {
    Arrow(p.hps, RECTL{0, h - a, w, h}, 0, face, ink);
    Arrow(p.hps, RECTL{0, 0, w, a}, 1, face, ink);
    RECTL t{0, h - at - thumb, w, h - at};  // the first position at the top
    if (thumb > 0) {
      WinFillRect(p.hps, &t, face);
      ctl::Bevel(p.hps, t, true);
    }
  } else {
    Arrow(p.hps, RECTL{0, 0, a, h}, 2, face, ink);
    Arrow(p.hps, RECTL{w - a, 0, w, h}, 3, face, ink);
    RECTL t{at, 0, at + thumb, h};
    if (thumb > 0) {
      WinFillRect(p.hps, &t, face);
      ctl::Bevel(p.hps, t, true);
    }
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
    case WM_PAINT: Paint(hwnd, *s); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(scrollbar, WC_SCROLLBAR, ScrollBarWndProc, CS_PARENTCLIP | CS_SYNCPAINT,
                  ctl::kStateWords);
