// ctlpaint.cpp: the drawing helpers the controls share (see ctlpriv.h and docs/controls.md):
// the paint scope with RGB colours, presentation-parameter colours, 3-D edges, outlines, the
// window text in lines, discs, the lines, cursor and focus marks of the editing and list
// controls (and the character boundary a click in a line means), and the frame's system menu and
// min/max buttons.

#include <algorithm>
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
  if (WinQueryPresParam(hwnd, pp, 0, nullptr, sizeof rgb, &rgb, 0) == sizeof rgb)
    return rgb & 0xFFFFFF;
  return WinQuerySysColor(HWND_DESKTOP, sysclr, 0);
}

LONG Background(HWND hwnd) {
  LONG rgb = 0;
  if (WinQueryPresParam(hwnd, PP_BACKGROUNDCOLOR, 0, nullptr, sizeof rgb, &rgb, 0) == sizeof rgb)
    return rgb & 0xFFFFFF;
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

LONG TextWidth(HPS hps, const char *text, size_t n) {
  if (!n) return 0;
  POINTL box[TXTBOX_COUNT] = {};
  if (!GpiQueryTextBox(hps, (LONG)n, text, TXTBOX_COUNT, box)) return 0;
  return box[TXTBOX_CONCAT].x;
}

size_t FitBack(HPS hps, const char *text, size_t from, size_t end, LONG room) {
  LONG w = TextWidth(hps, text + from, end - from);
  for (; from > 0; from--) {
    LONG cw = TextWidth(hps, text + from - 1, 1);
    if (w + cw > room) break;
    w += cw;
  }
  return from;
}

LONG LineHeight(HPS hps) {
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  return fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 16;
}

LONG DrawEditLine(HPS hps, HWND hwnd, const RECTL &r, LONG x, const std::string &text, size_t sel0,
                  size_t sel1, LONG ink) {
  sel0 = std::min(sel0, text.size());
  sel1 = std::max(sel0, std::min(sel1, text.size()));
  LONG hiBack = Color(hwnd, PP_HILITEBACKGROUNDCOLOR, SYSCLR_HILITEBACKGROUND);
  LONG hiFore = Color(hwnd, PP_HILITEFOREGROUNDCOLOR, SYSCLR_HILITEFOREGROUND);
  const size_t cut[4] = {0, sel0, sel1, text.size()};
  for (int run = 0; run < 3; run++) {
    size_t from = cut[run], n = cut[run + 1] - cut[run];
    if (!n) continue;
    LONG w = TextWidth(hps, text.data() + from, n);
    RECTL part{std::max(x, r.xLeft), r.yBottom, std::min(x + w, r.xRight), r.yTop};
    if (run == 1 && part.xRight > part.xLeft) WinFillRect(hps, &part, hiBack);
    RECTL at{x, r.yBottom, r.xRight, r.yTop};  // WinDrawText clips to its rectangle
    if (at.xRight > at.xLeft)
      WinDrawText(hps, (LONG)n, text.data() + from, &at, run == 1 ? hiFore : ink, 0,
                  DT_LEFT | DT_VCENTER);
    x += w;
  }
  return x;
}

void DrawCursor(HPS hps, const RECTL &r, LONG x, LONG ink) {
  RECTL bar{std::max(x, r.xLeft), r.yBottom, std::min(x + 2, r.xRight), r.yTop};
  if (bar.xRight > bar.xLeft) WinFillRect(hps, &bar, ink);
}

size_t NearestBoundary(HPS hps, const char *text, size_t n, LONG x, LONG px) {
  // The first boundary at or right of px (the widths grow with the count), then the nearer of it
  // and the one before.
  size_t lo = 0, hi = n;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (x + TextWidth(hps, text, mid) >= px)
      hi = mid;
    else
      lo = mid + 1;
  }
  if (lo == 0) return 0;
  LONG right = x + TextWidth(hps, text, lo), left = x + TextWidth(hps, text, lo - 1);
  return px - left < right - px ? lo - 1 : lo;
}

void DottedOutline(HPS hps, const RECTL &r, LONG rgb) {
  for (LONG x = r.xLeft; x < r.xRight; x += 2) {
    RECTL top{x, r.yTop - 1, x + 1, r.yTop}, bottom{x, r.yBottom, x + 1, r.yBottom + 1};
    WinFillRect(hps, &top, rgb);
    WinFillRect(hps, &bottom, rgb);
  }
  for (LONG y = r.yBottom; y < r.yTop; y += 2) {
    RECTL left{r.xLeft, y, r.xLeft + 1, y + 1}, right{r.xRight - 1, y, r.xRight, y + 1};
    WinFillRect(hps, &left, rgb);
    WinFillRect(hps, &right, rgb);
  }
}

LONG InkOf(HWND hwnd) {
  return (StyleOf(hwnd) & WS_DISABLED)
             ? Color(hwnd, PP_DISABLEDFOREGROUNDCOLOR, SYSCLR_MENUDISABLEDTEXT)
             : Color(hwnd, PP_FOREGROUNDCOLOR, SYSCLR_WINDOWTEXT);
}

bool HasFocus(HWND hwnd) { return hwnd && WinQueryFocus(HWND_DESKTOP) == hwnd; }

void PaintFrameButtons(HWND hwnd) {
  PaintScope p(hwnd);
  if (!p.hps) return;
  LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);
  LONG ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
  WinFillRect(p.hps, &p.rect, face);
  LONG h = p.rect.yTop - p.rect.yBottom;
  // a raised button with a bar across its middle
  Bevel(p.hps, p.rect, true);
  LONG w = p.rect.xRight - p.rect.xLeft;
  RECTL bar{w / 4, h / 2 - 1, w - w / 4, h / 2 + 1};
  WinFillRect(p.hps, &bar, ink);
}

namespace {

// A window shape: an outline with a thicker top edge.
void WindowBox(HPS hps, const RECTL &box, LONG ink) {
  Outline(hps, box, ink);
  RECTL top{box.xLeft, box.yTop - 2, box.xRight, box.yTop};
  WinFillRect(hps, &top, ink);
}

}  // namespace

void PaintMinMax(HWND hwnd, const USHORT *cmds, size_t count) {
  PaintScope p(hwnd);
  if (!p.hps) return;
  LONG face = WinQuerySysColor(HWND_DESKTOP, SYSCLR_BUTTONMIDDLE, 0);
  LONG ink = WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0);
  WinFillRect(p.hps, &p.rect, face);
  LONG h = p.rect.yTop - p.rect.yBottom;
  LONG bw = MinMaxButtonWidth();
  for (size_t i = 0; i < count; i++) {
    LONG x = static_cast<LONG>(i) * bw;
    RECTL b{x, 0, x + bw, h};
    Bevel(p.hps, b, true);
    RECTL box{b.xLeft + bw / 4, h / 4, b.xRight - bw / 4, h - h / 4};
    switch (cmds[i]) {
      case SC_MAXIMIZE: WindowBox(p.hps, box, ink); break;
      case SC_RESTORE: {  // a smaller window behind another, up and to the right
        LONG d = std::max<LONG>(bw / 8, 2);
        RECTL back{box.xLeft + d, box.yBottom + d, box.xRight, box.yTop};
        RECTL front{box.xLeft, box.yBottom, box.xRight - d, box.yTop - d};
        WindowBox(p.hps, back, ink);
        RECTL inside{front.xLeft + 1, front.yBottom + 1, front.xRight - 1, front.yTop - 1};
        WinFillRect(p.hps, &inside, face);
        WindowBox(p.hps, front, ink);
        break;
      }
      default: {  // minimize, hide: a low bar
        RECTL bar{b.xLeft + bw / 3, h / 4, b.xRight - bw / 3, h / 4 + 2};
        WinFillRect(p.hps, &bar, ink);
      }
    }
  }
}

}  // namespace ctl
