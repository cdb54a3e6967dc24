/*
 * scrollbar.cpp: the scroll bar class "#8" (SBS_VERT / SBS_HORZ), as far as frames need it now:
 * a position inside a range (SBM_SETSCROLLBAR, SBM_SETPOS, SBM_QUERYPOS, SBM_QUERYRANGE).
 *
 * Not handled yet: the mouse and the keyboard (WM_VSCROLL / WM_HSCROLL to the owner), the thumb
 * size (SBM_SETTHUMBSIZE), drawing.
 */
#include "ctlpriv.h"
#include "sysclass.h"

#include <algorithm>

namespace {

struct ScrollBar {
  SHORT pos = 0, first = 0, last = 0;
  void Clamp() { pos = std::clamp(pos, first, std::max(first, last)); }
};

MRESULT EXPENTRY ScrollBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto s = ctl::Record<ScrollBar>(hwnd, msg);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case SBM_SETSCROLLBAR:
      s->first = static_cast<SHORT>(SHORT1FROMMP(mp2));
      s->last = static_cast<SHORT>(SHORT2FROMMP(mp2));
      s->pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
      s->Clamp();
      return MRFROMLONG(TRUE);
    case SBM_SETPOS:
      s->pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
      s->Clamp();
      return MRFROMLONG(TRUE);
    case SBM_QUERYPOS:
      return MRFROMSHORT(s->pos);
    case SBM_QUERYRANGE:
      return MRFROM2SHORT(s->first, s->last);
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_SCROLLBAR);
    case WM_PAINT:
      return ctl::ValidatePaint(hwnd);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(scrollbar, WC_SCROLLBAR, ScrollBarWndProc, CS_PARENTCLIP | CS_SYNCPAINT, ctl::kStateWords);
