/*
 * nblayout.cpp: the geometry of the notebook "#40", fixed and documented (docs/controls.md,
 * "Notebooks") so that a test can compute where a page window, a tab or a page button lies: a
 * border, the strip of major tabs on the side the style names, the strip of minor tabs (only
 * while the notebook has pages with minor tabs) on the back pages' other side, the back pages on
 * the two sides the style names, and the row of the status line and the two page buttons at the
 * bottom are taken from the window; the rest is the page area. Which tabs show (every major
 * tab, the minor tabs of the section on top) and what lies at a point are here too, so that
 * nbpaint.cpp draws and notebook.cpp hit-tests the same places.
 */
#include "nbpriv.h"

#include <algorithm>

namespace nb {

namespace {

constexpr LONG kBorder = 4;
constexpr LONG kTabSide = 80;       // a strip of tabs on the left or right
constexpr LONG kTabTopBottom = 24;  // a strip of tabs at the top or bottom
constexpr LONG kBackPages = 8;
constexpr LONG kStatusLine = 20;  // also the size of one page button

enum class Side { Left, Right, Top, Bottom };

Side MajorSide(ULONG fl) {
  if (fl & BKS_MAJORTABLEFT) return Side::Left;
  if (fl & BKS_MAJORTABTOP) return Side::Top;
  if (fl & BKS_MAJORTABBOTTOM) return Side::Bottom;
  return Side::Right;  // BKS_MAJORTABRIGHT, the default
}

bool BackLeft(ULONG fl) { return fl & (BKS_BACKPAGESBL | BKS_BACKPAGESTL); }
bool BackTop(ULONG fl) { return fl & (BKS_BACKPAGESTR | BKS_BACKPAGESTL); }

// Minor tabs stand at right angles to the major ones, on the side of the back pages there.
Side MinorSide(ULONG fl) {
  Side major = MajorSide(fl);
  if (major == Side::Left || major == Side::Right) return BackTop(fl) ? Side::Top : Side::Bottom;
  return BackLeft(fl) ? Side::Left : Side::Right;
}

bool Upright(Side s) { return s == Side::Left || s == Side::Right; }

// What the page area leaves out on each side.
struct Insets {
  LONG left = kBorder, bottom = kBorder + kStatusLine, right = kBorder, top = kBorder;
  LONG &on(Side s) {
    return s == Side::Left ? left : s == Side::Right ? right : s == Side::Top ? top : bottom;
  }
};

Insets InsetsOf(ULONG fl, bool minor) {
  Insets in;
  Side major = MajorSide(fl);
  in.on(major) += Upright(major) ? kTabSide : kTabTopBottom;
  if (minor) {
    Side m = MinorSide(fl);
    in.on(m) += Upright(m) ? kTabSide : kTabTopBottom;
  }
  (BackLeft(fl) ? in.left : in.right) +=
      kBackPages;  // BKS_BACKPAGESBR, the default: right and bottom
  (BackTop(fl) ? in.top : in.bottom) += kBackPages;
  return in;
}

RECTL StripOn(const Shape &s, Side side) {
  RECTL a = PageArea(s);
  switch (side) {
    case Side::Left: return RECTL{kBorder, a.yBottom, kBorder + kTabSide, a.yTop};
    case Side::Right: return RECTL{s.cx - kBorder - kTabSide, a.yBottom, s.cx - kBorder, a.yTop};
    case Side::Top: return RECTL{a.xLeft, s.cy - kBorder - kTabTopBottom, a.xRight, s.cy - kBorder};
    case Side::Bottom:
      return RECTL{a.xLeft, kBorder + kStatusLine, a.xRight, kBorder + kStatusLine + kTabTopBottom};
  }
  return RECTL{};
}

bool Holds(const RECTL &r, LONG x, LONG y) {
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

}  // namespace

Shape ShapeOf(HWND notebook, const Notebook &b) {
  SWP swp{};
  WinQueryWindowPos(notebook, &swp);
  Shape s{ctl::StyleOf(notebook), swp.cx, swp.cy, false};
  s.minor = std::any_of(b.pages.begin(), b.pages.end(),
                        [](const Page &p) { return (p.style & BKA_MINOR) != 0; });
  return s;
}

RECTL CalcPageRect(ULONG fl, bool minor, const RECTL &r, bool toPage) {
  Insets in = InsetsOf(fl, minor);
  LONG s = toPage ? 1 : -1;
  RECTL out{r.xLeft + s * in.left, r.yBottom + s * in.bottom, r.xRight - s * in.right,
            r.yTop - s * in.top};
  if (toPage) {
    out.xRight = std::max(out.xRight, out.xLeft);
    out.yTop = std::max(out.yTop, out.yBottom);
  }
  return out;
}

RECTL PageArea(const Shape &s) {
  return CalcPageRect(s.fl, s.minor, RECTL{0, 0, s.cx, s.cy}, true);
}

RECTL TabStrip(const Shape &s, bool minor) {
  if (minor && !s.minor) return RECTL{0, 0, 0, 0};
  return StripOn(s, minor ? MinorSide(s.fl) : MajorSide(s.fl));
}

bool TabPlace(const Shape &s, bool minor, LONG n, RECTL &t) {
  RECTL strip = TabStrip(s, minor);
  bool upright = Upright(minor ? MinorSide(s.fl) : MajorSide(s.fl));
  t = upright ? RECTL{strip.xLeft, strip.yTop - (n + 1) * kSideTabHeight, strip.xRight,
                      strip.yTop - n * kSideTabHeight}
              : RECTL{strip.xLeft + n * kTopTabWidth, strip.yBottom,
                      strip.xLeft + (n + 1) * kTopTabWidth, strip.yTop};
  return strip.xRight > strip.xLeft && t.yBottom >= strip.yBottom && t.xRight <= strip.xRight;
}

void PageButtons(const Shape &s, RECTL &previous, RECTL &next) {
  RECTL a = PageArea(s);
  next = RECTL{a.xRight - kStatusLine, kBorder, a.xRight, kBorder + kStatusLine};
  previous = RECTL{next.xLeft - kStatusLine, kBorder, next.xLeft, kBorder + kStatusLine};
}

RECTL StatusLine(const Shape &s) {
  RECTL a = PageArea(s), previous, next;
  PageButtons(s, previous, next);
  return RECTL{a.xLeft, kBorder, std::max(a.xLeft, previous.xLeft), kBorder + kStatusLine};
}

std::vector<size_t> MajorTabs(const Notebook &b) {
  std::vector<size_t> out;
  for (size_t i = 0; i < b.pages.size(); ++i)
    if (b.pages[i].style & BKA_MAJOR) out.push_back(i);
  return out;
}

size_t SectionOf(const Notebook &b, size_t i) {
  for (size_t j = std::min(i + 1, b.pages.size()); j-- > 0;)
    if (b.pages[j].style & BKA_MAJOR) return j;
  return b.pages.size();
}

std::vector<size_t> MinorTabs(const Notebook &b) {
  std::vector<size_t> out;
  auto top =
      std::find_if(b.pages.begin(), b.pages.end(), [&](const Page &p) { return p.id == b.top; });
  if (top == b.pages.end()) return out;
  size_t major = SectionOf(b, static_cast<size_t>(top - b.pages.begin()));
  size_t i = major == b.pages.size() ? 0 : major + 1;
  if (major != b.pages.size() && (b.pages[major].style & BKA_MINOR)) out.push_back(major);
  for (; i < b.pages.size() && !(b.pages[i].style & BKA_MAJOR); ++i)
    if (b.pages[i].style & BKA_MINOR) out.push_back(i);
  return out;
}

Hit HitTest(const Shape &s, const Notebook &b, LONG x, LONG y) {
  for (bool minor : {false, true}) {
    std::vector<size_t> tabs = minor ? MinorTabs(b) : MajorTabs(b);
    for (size_t n = 0; n < tabs.size(); ++n) {
      RECTL t;
      if (!TabPlace(s, minor, static_cast<LONG>(n), t)) break;
      if (Holds(t, x, y)) return Hit{minor ? Part::MinorTab : Part::MajorTab, tabs[n]};
    }
  }
  RECTL previous, next;
  PageButtons(s, previous, next);
  if (Holds(previous, x, y)) return Hit{Part::PreviousButton, 0};
  if (Holds(next, x, y)) return Hit{Part::NextButton, 0};
  return Hit{};
}

void PlacePage(HWND notebook, const Shape &s, const Page &p, bool onTop) {
  if (!p.window || !WinIsWindow(NULLHANDLE, p.window)) return;
  if (WinQueryWindow(p.window, QW_PARENT) != notebook) WinSetParent(p.window, notebook, FALSE);
  RECTL a = PageArea(s);
  ULONG fl = SWP_MOVE | (onTop ? SWP_SHOW : SWP_HIDE);
  if (p.style & BKA_AUTOPAGESIZE) fl |= SWP_SIZE;
  WinSetWindowPos(p.window, HWND_TOP, a.xLeft, a.yBottom, a.xRight - a.xLeft, a.yTop - a.yBottom,
                  fl);
}

}  // namespace nb
