/*
 * nbpaint.cpp: how a notebook "#40" looks, in the places nblayout.cpp gives: the background in
 * the dialog background, the back pages as stepped outlines on their sides, the page area with
 * a raised edge, the major tabs one after the other in their strip and the minor tabs of the
 * section on top in theirs (from the top beside the pages, from the left above or below them),
 * each a raised face with its text centred, the page on top's tab in the page colour, the status
 * line of the page on top, and the two page buttons (raised faces with an arrow pointing back
 * and on, grey at the first and the last page).
 */
#include "nbpriv.h"

namespace nb {

namespace {

void Tabs(HPS hps, const Shape &s, const Notebook &b, bool minor, LONG page, LONG ink) {
  std::vector<size_t> tabs = minor ? MinorTabs(b) : MajorTabs(b);
  for (size_t n = 0; n < tabs.size(); ++n) {
    RECTL t;
    if (!TabPlace(s, minor, static_cast<LONG>(n), t)) break;  // no room for more
    const Page &pg = b.pages[tabs[n]];
    bool onTop = pg.id == b.top;
    WinFillRect(hps, &t, onTop ? page : WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
    ctl::Bevel(hps, t, true);
    RECTL text{t.xLeft + 2, t.yBottom, t.xRight - 2, t.yTop};
    WinDrawText(hps, (LONG)pg.tab.size(), pg.tab.data(), &text, ink, 0,
                DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  }
}

// A page button: a raised face with a small triangle pointing left (back) or right (on).
void PageButton(HPS hps, const RECTL &r, bool on, bool usable) {
  WinFillRect(hps, const_cast<RECTL *>(&r), WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0));
  ctl::Bevel(hps, r, true);
  LONG ink =
      WinQuerySysColor(HWND_DESKTOP, usable ? SYSCLR_WINDOWTEXT : SYSCLR_MENUDISABLEDTEXT, 0);
  LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
  for (LONG i = 0; i < 4; i++) {  // columns from the tip
    LONG x = on ? cx + 2 - i : cx - 2 + i;
    RECTL col{x, cy - i, x + 1, cy + i + 1};
    WinFillRect(hps, &col, ink);
  }
}

}  // namespace

void PaintNotebook(HWND hwnd, const Notebook &b) {
  ctl::PaintScope p(hwnd);
  if (!p.hps) return;
  Shape s = ShapeOf(hwnd, b);
  ULONG fl = s.fl;
  LONG back = ctl::Background(hwnd);
  LONG page = WinQuerySysColor(HWND_DESKTOP, SYSCLR_PAGEBACKGROUND, 0);
  LONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
  LONG ink = ctl::Color(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWTEXT);
  WinFillRect(p.hps, &p.rect, back);
  RECTL a = PageArea(s);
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
  Tabs(p.hps, s, b, false, page, ink);
  Tabs(p.hps, s, b, true, page, ink);
  // the status line of the page on top, and the page buttons
  for (const Page &pg : b.pages) {
    if (pg.id != b.top || pg.status.empty()) continue;
    RECTL st = StatusLine(s);
    WinDrawText(p.hps, (LONG)pg.status.size(), pg.status.data(), &st, ink, 0, DT_LEFT | DT_VCENTER);
  }
  RECTL previous, next;
  PageButtons(s, previous, next);
  bool first = b.pages.empty() || b.pages.front().id == b.top;
  bool last = b.pages.empty() || b.pages.back().id == b.top;
  PageButton(p.hps, previous, false, !first);
  PageButton(p.hps, next, true, !last);
}

}  // namespace nb
