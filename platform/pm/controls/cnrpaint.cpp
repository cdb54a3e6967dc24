/*
 * cnrpaint.cpp: how a container "#37" looks. The window fills with PP_BACKGROUNDCOLOR (the
 * window colour) inside a dark outline; the title (CA_CONTAINERTITLE) is a line at the top;
 * each record shown in the viewport draws at the place the layout gives it (cnrlayout.cpp): its
 * icon place as a small outlined box, its text (centred under the icon in the icon view, else
 * left-aligned), on the highlight colours while selected (CRA_SELECTED), with an outline round
 * the cursored record. Bitmaps, icons, column headings and tree lines are not drawn.
 */
#include "cnrpriv.h"

namespace cnr {

void PaintContainer(HWND hwnd, Container &c) {
  ctl::PaintScope p(hwnd);
  if (!p.hps) return;
  Arrange(hwnd, c);
  LONG back = ctl::Color(hwnd, PP_BACKGROUNDCOLOR, SYSCLR_WINDOW);
  LONG ink = ctl::Color(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWTEXT);
  LONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
  WinFillRect(p.hps, &p.rect, back);
  RECTL view = Viewport(hwnd, c);
  if ((c.info.flWindowAttr & CA_CONTAINERTITLE) && view.yTop < p.rect.yTop) {
    RECTL t{p.rect.xLeft + 4, view.yTop, p.rect.xRight - 4, p.rect.yTop};
    WinDrawText(p.hps, (LONG)c.title.size(), c.title.data(), &t, ink, 0,
                DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    RECTL line{p.rect.xLeft, view.yTop, p.rect.xRight, view.yTop + 1};
    WinFillRect(p.hps, &line, dark);
  }
  GpiIntersectClipRectangle(p.hps, &view);  // records stay below the title
  View v = ViewOf(c.info.flWindowAttr);
  for (Node *n = FirstInOrder(c); n; n = NextInOrder(c, n)) {
    RECTL text, icon;
    if (!RecordRect(hwnd, c, *n, CMA_TEXT, text)) continue;
    if (text.yTop <= view.yBottom || text.yBottom >= view.yTop) continue;
    if (RecordRect(hwnd, c, *n, CMA_ICON, icon) && icon.xRight > icon.xLeft &&
        icon.yTop > icon.yBottom) {
      RECTL box{icon.xLeft + 2, icon.yBottom + 2, icon.xRight - 2, icon.yTop - 2};
      if (box.xRight > box.xLeft && box.yTop > box.yBottom) ctl::Outline(p.hps, box, dark);
    }
    bool selected = n->rec && (n->rec->flRecordAttr & CRA_SELECTED);
    LONG fore = ink;
    if (selected) {
      WinFillRect(p.hps, &text, WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEBACKGROUND, 0));
      fore = WinQuerySysColor(HWND_DESKTOP, SYSCLR_HILITEFOREGROUND, 0);
    }
    std::string s = RecordText(c, *n, v);
    RECTL tr{text.xLeft + 2, text.yBottom, text.xRight - 2, text.yTop};
    WinDrawText(p.hps, (LONG)s.size(), s.data(), &tr, fore, 0,
                (v == View::Icon ? DT_CENTER : DT_LEFT) | DT_VCENTER);
    if (n == c.cursored) ctl::Outline(p.hps, text, ink);
  }
  GpiSetClipRegion(p.hps, NULLHANDLE, nullptr);
  ctl::Outline(p.hps, p.rect, dark);
}

}  // namespace cnr
