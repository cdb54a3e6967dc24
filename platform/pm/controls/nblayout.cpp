/*
 * nblayout.cpp: the geometry of the notebook "#40", fixed and documented (docs/controls.md,
 * "Notebooks") so that a test can compute where a page window lies: a border, the strip of
 * major tabs on the side the style names, the back pages on the two sides the style names, and
 * the status line at the bottom are taken from the window; the rest is the page area.
 * nbpaint.cpp draws into these places.
 */
#include "nbpriv.h"

#include <algorithm>

namespace nb {

namespace {

constexpr LONG kBorder = 4;
constexpr LONG kTabSide = 80;       // major tabs on the left or right
constexpr LONG kTabTopBottom = 24;  // major tabs at the top or bottom
constexpr LONG kBackPages = 8;
constexpr LONG kStatusLine = 20;

// What the page area leaves out on each side.
struct Insets {
  LONG left = kBorder, bottom = kBorder + kStatusLine, right = kBorder, top = kBorder;
};

Insets InsetsOf(ULONG fl) {
  Insets in;
  if (fl & BKS_MAJORTABLEFT)
    in.left += kTabSide;
  else if (fl & BKS_MAJORTABTOP)
    in.top += kTabTopBottom;
  else if (fl & BKS_MAJORTABBOTTOM)
    in.bottom += kTabTopBottom;
  else
    in.right += kTabSide;  // BKS_MAJORTABRIGHT, the default
  bool left = fl & (BKS_BACKPAGESBL | BKS_BACKPAGESTL);
  bool top = fl & (BKS_BACKPAGESTR | BKS_BACKPAGESTL);
  (left ? in.left : in.right) += kBackPages;  // BKS_BACKPAGESBR, the default: right and bottom
  (top ? in.top : in.bottom) += kBackPages;
  return in;
}

}  // namespace

RECTL CalcPageRect(ULONG fl, const RECTL &r, bool toPage) {
  Insets in = InsetsOf(fl);
  LONG s = toPage ? 1 : -1;
  RECTL out{r.xLeft + s * in.left, r.yBottom + s * in.bottom, r.xRight - s * in.right,
            r.yTop - s * in.top};
  if (toPage) {
    out.xRight = std::max(out.xRight, out.xLeft);
    out.yTop = std::max(out.yTop, out.yBottom);
  }
  return out;
}

RECTL PageArea(ULONG fl, LONG cx, LONG cy) { return CalcPageRect(fl, RECTL{0, 0, cx, cy}, true); }

RECTL TabStrip(ULONG fl, LONG cx, LONG cy) {
  RECTL a = PageArea(fl, cx, cy);
  if (fl & BKS_MAJORTABLEFT) return RECTL{kBorder, a.yBottom, kBorder + kTabSide, a.yTop};
  if (fl & BKS_MAJORTABTOP)
    return RECTL{a.xLeft, cy - kBorder - kTabTopBottom, a.xRight, cy - kBorder};
  if (fl & BKS_MAJORTABBOTTOM)
    return RECTL{a.xLeft, kBorder + kStatusLine, a.xRight, kBorder + kStatusLine + kTabTopBottom};
  return RECTL{cx - kBorder - kTabSide, a.yBottom, cx - kBorder, a.yTop};
}

bool MajorTab(ULONG fl, LONG cx, LONG cy, LONG n, RECTL &t) {
  RECTL strip = TabStrip(fl, cx, cy);
  bool side = !(fl & (BKS_MAJORTABTOP | BKS_MAJORTABBOTTOM));
  t = side ? RECTL{strip.xLeft, strip.yTop - (n + 1) * kSideTabHeight, strip.xRight,
                   strip.yTop - n * kSideTabHeight}
           : RECTL{strip.xLeft + n * kTopTabWidth, strip.yBottom,
                   strip.xLeft + (n + 1) * kTopTabWidth, strip.yTop};
  return t.yBottom >= strip.yBottom && t.xRight <= strip.xRight;
}

RECTL StatusLine(ULONG fl, LONG cx, LONG cy) {
  RECTL a = PageArea(fl, cx, cy);
  return RECTL{a.xLeft, kBorder, a.xRight, kBorder + kStatusLine};
}

void PlacePage(HWND notebook, const Page &p, bool onTop) {
  if (!p.window || !WinIsWindow(NULLHANDLE, p.window)) return;
  if (WinQueryWindow(p.window, QW_PARENT) != notebook) WinSetParent(p.window, notebook, FALSE);
  SWP swp{};
  WinQueryWindowPos(notebook, &swp);
  RECTL a = PageArea(ctl::StyleOf(notebook), swp.cx, swp.cy);
  ULONG fl = SWP_MOVE | (onTop ? SWP_SHOW : SWP_HIDE);
  if (p.style & BKA_AUTOPAGESIZE) fl |= SWP_SIZE;
  WinSetWindowPos(p.window, HWND_TOP, a.xLeft, a.yBottom, a.xRight - a.xLeft, a.yTop - a.yBottom,
                  fl);
}

}  // namespace nb
