/*
 * menupaint.cpp: how a menu looks. A menu bar or pull-down fills with SYSCLR_MENU; each item is
 * drawn in the place menumode.cpp gives it: its text (the "~" letter underlined, an accelerator
 * text after the tab right-aligned in a pull-down) in SYSCLR_MENUTEXT, grey
 * (SYSCLR_MENUDISABLEDTEXT) when disabled, on SYSCLR_MENUHILITEBGND in SYSCLR_MENUHILITE while
 * selected or MIA_HILITED; a tick before a checked item of a pull-down, an outline round a framed
 * one, an etched line for a separator, a small arrow after an item with a sub-menu in a pull-down.
 * A pull-down has a raised edge. The system menu and the min/max control of a frame draw as their
 * buttons (ctlpaint.cpp), the min/max buttons by their commands. Bitmap and owner-drawn items are
 * drawn empty.
 */
#include "menupriv.h"

namespace ctl::menu {

namespace {

constexpr LONG kMargin = 8;

void Tick(HPS hps, LONG x, LONG y, LONG ink) {
  GpiSetColor(hps, ink);
  for (LONG d = 0; d < 2; d++) {
    POINTL a{x, y + 3 + d}, m{x + 2, y + d}, e{x + 6, y + 6 + d};
    GpiMove(hps, &a);
    GpiLine(hps, &m);
    GpiLine(hps, &e);
  }
}

}  // namespace

void PaintMenu(HWND hwnd) {
  USHORT id = ctl::IdOf(hwnd);
  if (id == FID_SYSMENU) {
    ctl::PaintFrameButtons(hwnd);
    return;
  }
  if (Menu *mm = id == FID_MINMAX ? MenuOf(hwnd) : nullptr; mm && mm->minmaxFrame) {
    std::vector<USHORT> cmds;
    for (const Item &it : mm->items) cmds.push_back(it.id);
    ctl::PaintMinMax(hwnd, cmds.data(), cmds.size());
    return;
  }
  ctl::PaintScope p(hwnd);
  Menu *m = MenuOf(hwnd);
  if (!p.hps || !m) return;
  bool bar = (ctl::StyleOf(hwnd) & MS_ACTIONBAR) != 0;
  LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENU, 0);
  WinFillRect(p.hps, &p.rect, face);
  for (size_t i = 0; i < m->items.size(); i++) {
    const Item &it = m->items[i];
    RECTL r = ItemRect(hwnd, *m, i);
    if (it.style & MIS_SEPARATOR) {
      LONG y = (r.yBottom + r.yTop) / 2;
      RECTL dark{r.xLeft + 2, y, r.xRight - 2, y + 1}, light{r.xLeft + 2, y - 1, r.xRight - 2, y};
      WinFillRect(p.hps, &dark, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0));
      WinFillRect(p.hps, &light, WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0));
      continue;
    }
    // Highlighted: the selected item (the mouse, the keyboard in menu mode, MM_SELECTITEM) and
    // one given MIA_HILITED, as MM_QUERYITEMATTR reports them.
    bool selected = m->selected == static_cast<SHORT>(i) || (it.attr & MIA_HILITED);
    LONG ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUTEXT, 0);
    if (selected) {
      WinFillRect(p.hps, &r, WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUHILITEBGND, 0));
      ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUHILITE, 0);
    }
    if (it.attr & MIA_DISABLED) ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_MENUDISABLEDTEXT, 0);
    if (it.attr & MIA_FRAMED) ctl::Outline(p.hps, r, ink);
    if (!(it.style & MIS_TEXT) && !it.text.size()) continue;
    std::string left = it.text, right;
    if (size_t tab = left.find('\t'); tab != std::string::npos) {
      right = left.substr(tab + 1);
      left.resize(tab);
    }
    RECTL tr{r.xLeft + kMargin, r.yBottom, r.xRight - kMargin, r.yTop};
    WinDrawText(p.hps, (LONG)left.size(), left.data(), &tr, ink, 0,
                DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    if (!bar && !right.empty())
      WinDrawText(p.hps, (LONG)right.size(), right.data(), &tr, ink, 0,
                  DT_RIGHT | DT_VCENTER | DT_MNEMONIC);
    if (!bar && (it.attr & MIA_CHECKED))
      Tick(p.hps, r.xLeft + 1, (r.yBottom + r.yTop) / 2 - 4, ink);
    if (!bar && (it.style & MIS_SUBMENU)) {  // a small arrow at the right
      LONG cy = (r.yBottom + r.yTop) / 2;
      for (LONG k = 0; k < 4; k++) {
        RECTL a{r.xRight - 6 + k, cy - 3 + k, r.xRight - 5 + k, cy + 4 - k};
        WinFillRect(p.hps, &a, ink);
      }
    }
  }
  if (!bar) ctl::Bevel(p.hps, p.rect, true);
}

}  // namespace ctl::menu
