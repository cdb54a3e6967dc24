/*
 * nbpaint.cpp: how a notebook "#40" looks, in the places nblayout.cpp gives: the background in
 * the dialog background, the back pages as stepped outlines on their sides, the page area with
 * a raised edge, the major tabs one after the other in the tab strip (from the top beside the
 * pages, from the left above or below them), each a raised face with its text centred, the
 * page on top's tab joined to the page in the page colour, and the status line of the page on
 * top. Minor tabs are not drawn.
 */
#include "nbpriv.h"

namespace nb {

void PaintNotebook(HWND hwnd, const Notebook &b) {
  ctl::PaintScope p(hwnd);
  if (!p.hps) return;
  ULONG fl = ctl::StyleOf(hwnd);
  LONG cx = p.rect.xRight, cy = p.rect.yTop;
  LONG back = ctl::Background(hwnd);
  LONG page = WinQuerySysColor(HWND_DESKTOP, SYSCLR_PAGEBACKGROUND, 0);
  LONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
  LONG ink = ctl::Color(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWTEXT);
  WinFillRect(p.hps, &p.rect, back);
  RECTL a = PageArea(fl, cx, cy);
  // back pages: two outlines stepped towards the back-page corner
  bool left = fl & (BKS_BACKPAGESBL | BKS_BACKPAGESTL),
       top = fl & (BKS_BACKPAGESTR | BKS_BACKPAGESTL);
  for (LONG k = 2; k >= 1; k--) {
    LONG dx = (left ? -4 : 4) * k, dy = (top ? 4 : -4) * k;
    RECTL r{a.xLeft + dx, a.yBottom + dy, a.xRight + dx, a.yTop + dy};
    WinFillRect(p.hps, &r, page);
    ctl::Outline(p.hps, r, dark);
  }
  RECTL edge{a.xLeft - 1, a.yBottom - 1, a.xRight + 1, a.yTop + 1};
  WinFillRect(p.hps, &edge, page);
  ctl::Bevel(p.hps, edge, true);
  // major tabs
  LONG n = 0;
  for (const Page &pg : b.pages) {
    if (!(pg.style & BKA_MAJOR)) continue;
    RECTL t;
    if (!MajorTab(fl, cx, cy, n++, t)) break;  // no room for more
    bool onTop = pg.id == b.top;
    WinFillRect(p.hps, &t, onTop ? page : WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    ctl::Bevel(p.hps, t, true);
    RECTL text{t.xLeft + 2, t.yBottom, t.xRight - 2, t.yTop};
    WinDrawText(p.hps, (LONG)pg.tab.size(), pg.tab.data(), &text, ink, 0,
                DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  }
  // the status line of the page on top
  for (const Page &pg : b.pages) {
    if (pg.id != b.top || pg.status.empty()) continue;
    RECTL s = StatusLine(fl, cx, cy);
    WinDrawText(p.hps, (LONG)pg.status.size(), pg.status.data(), &s, ink, 0, DT_LEFT | DT_VCENTER);
  }
}

}  // namespace nb
