// ctlpaint.cpp: the drawing helpers the controls share (see ctlpriv.h and docs/controls.md):
// the paint scope with RGB colours, presentation-parameter colours, 3-D edges, outlines, the
// window text in lines, discs, and the frame's system menu and min/max buttons.

#include <cstring>
#include <string>

#include "ctlpriv.h"

namespace ctl {

PaintScope::PaintScope(HWND hwnd) {
  hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  WinQueryWindowRect(hwnd, &rect);
  if (hps) GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
}

PaintScope::~PaintScope() {
  if (hps) WinEndPaint(hps);
}

LONG Color(HWND hwnd, ULONG pp, LONG sysclr) {
  LONG rgb = 0;
  if (WinQueryPresParam(hwnd, pp, 0, nullptr, sizeof rgb, &rgb, 0) == sizeof rgb) return rgb & 0xFFFFFF;
  return WinQuerySysColor(HWND_DESKTOP, sysclr, 0);
}

LONG Background(HWND hwnd) {
  LONG rgb = 0;
  if (WinQueryPresParam(hwnd, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof rgb, &rgb, 0) == sizeof rgb) return rgb & 0xFFFFFF;
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  bool inFrame = IsClass(hwnd, WC_FRAME) || (parent && IsClass(parent, WC_FRAME));
  return WinQuerySysColor(HWND_DESKTOP, inFrame ? SYSCLR_DIALOGBACKGROUND : SYSCLR_WINDOW, 0);
}

void Outline(HPS hps, const RECTL &r, LONG rgb) {
  RECTL e[4] = {{r.xLeft, r.yTop - 1, r.xRight, r.yTop},
                {r.xLeft, r.yBottom, r.xRight, r.yBottom + 1},
                {r.xLeft, r.yBottom, r.xLeft + 1, r.yTop},
                {r.xRight - 1, r.yBottom, r.xRight, r.yTop}};
  for (RECTL &x : e) WinFillRect(hps, &x, rgb);
}

void Bevel(HPS hps, const RECTL &r, bool raised) {
  LONG light = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONLIGHT, 0);
  LONG dark = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONDARK, 0);
  if (!raised) std::swap(light, dark);
  RECTL top{r.xLeft, r.yTop - 1, r.xRight, r.yTop}, left{r.xLeft, r.yBottom, r.xLeft + 1, r.yTop};
  RECTL bottom{r.xLeft + 1, r.yBottom, r.xRight, r.yBottom + 1};
  RECTL right{r.xRight - 1, r.yBottom + 1, r.xRight, r.yTop - 1};
  WinFillRect(hps, &top, light);
  WinFillRect(hps, &left, light);
  WinFillRect(hps, &bottom, dark);
  WinFillRect(hps, &right, dark);
}

LONG DrawWindowText(HPS hps, HWND hwnd, const RECTL &r, LONG rgb, ULONG dt) {
  LONG n = WinQueryWindowTextLength(hwnd);
  std::string text((size_t)n + 1, '\0');
  n = WinQueryWindowText(hwnd, n + 1, text.data());
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  LONG lineH = fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 16;
  RECTL line = r;
  LONG at = 0, used = 0;
  for (int guard = 0; guard < 256; guard++) {
    LONG k = WinDrawText(hps, n - at, text.data() + at, &line, rgb, 0, dt);
    used += lineH;
    if (k <= 0 || !(dt & DT_WORDBREAK)) break;
    at += k;
    if (at >= n) break;
    line.yTop -= lineH;
    if (line.yTop <= r.yBottom) break;
  }
  return used;
}

void Disc(HPS hps, LONG x, LONG y, LONG d, LONG rgb) {
  // rows of a circle through the pel centres: |dx| + 1/2 <= radius
  double rad = d / 2.0;
  for (LONG row = 0; row < d; row++) {
    double dy = row + 0.5 - rad;
    LONG span = 0;
    while (span < d && (span + 0.5 - rad) * (span + 0.5 - rad) + dy * dy > rad * rad) span++;
    RECTL rc{x + span, y + row, x + d - span, y + row + 1};
    if (rc.xRight > rc.xLeft) WinFillRect(hps, &rc, rgb);
  }
}

void PaintFrameButtons(HWND hwnd) {
  PaintScope p(hwnd);
  if (!p.hps) return;
  USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);
  LONG ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
  WinFillRect(p.hps, &p.rect, face);
  LONG h = p.rect.yTop - p.rect.yBottom;
  if (id == FID_SYSMENU) {   // a raised button with a bar across its middle
    Bevel(p.hps, p.rect, true);
    LONG w = p.rect.xRight - p.rect.xLeft;
    RECTL bar{w / 4, h / 2 - 1, w - w / 4, h / 2 + 1};
    WinFillRect(p.hps, &bar, ink);
    return;
  }
  LONG bw = WinQuerySysValue(HWND_DESKTOP, SV_CXMINMAXBUTTON);
  if (bw <= 0) bw = 20;
  LONG count = (p.rect.xRight - p.rect.xLeft) / bw;
  for (LONG i = 0; i < count; i++) {   // minimize: a low bar; maximize (the last): a box
    RECTL b{i * bw, 0, (i + 1) * bw, h};
    Bevel(p.hps, b, true);
    if (i + 1 < count) {
      RECTL bar{b.xLeft + bw / 3, h / 4, b.xRight - bw / 3, h / 4 + 2};
      WinFillRect(p.hps, &bar, ink);
      continue;
    }
    RECTL box{b.xLeft + bw / 4, h / 4, b.xRight - bw / 4, h - h / 4};
    Outline(p.hps, box, ink);
    RECTL top{box.xLeft, box.yTop - 2, box.xRight, box.yTop};
    WinFillRect(p.hps, &top, ink);
  }
}

}  // namespace ctl
