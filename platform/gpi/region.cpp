// region.cpp: region algebra on lists of disjoint rectangles (see region.h).

#include "region.h"

#include <algorithm>

namespace gpi {

RECTL IntersectRect(const RECTL &a, const RECTL &b) {
  RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
          std::min(a.yTop, b.yTop)};
  if (EmptyRect(r)) r = RECTL{0, 0, 0, 0};
  return r;
}

RECTL Region::Box() const {
  if (rects_.empty()) return RECTL{0, 0, 0, 0};
  RECTL b = rects_[0];
  for (const RECTL &r : rects_) {
    b.xLeft = std::min(b.xLeft, r.xLeft);
    b.yBottom = std::min(b.yBottom, r.yBottom);
    b.xRight = std::max(b.xRight, r.xRight);
    b.yTop = std::max(b.yTop, r.yTop);
  }
  return b;
}

bool Region::Contains(LONG x, LONG y) const {
  for (const RECTL &r : rects_)
    if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return true;
  return false;
}

namespace {
// The parts of a that lie outside b (at most four rectangles).
void Cut(const RECTL &a, const RECTL &b, std::vector<RECTL> &out) {
  RECTL i = IntersectRect(a, b);
  if (EmptyRect(i)) {
    out.push_back(a);
    return;
  }
  if (a.yTop > i.yTop) out.push_back(RECTL{a.xLeft, i.yTop, a.xRight, a.yTop});
  if (a.yBottom < i.yBottom) out.push_back(RECTL{a.xLeft, a.yBottom, a.xRight, i.yBottom});
  if (a.xLeft < i.xLeft) out.push_back(RECTL{a.xLeft, i.yBottom, i.xLeft, i.yTop});
  if (a.xRight > i.xRight) out.push_back(RECTL{i.xRight, i.yBottom, a.xRight, i.yTop});
}
}  // namespace

void Region::Subtract(const RECTL &r) {
  if (EmptyRect(r) || rects_.empty()) return;
  std::vector<RECTL> out;
  out.reserve(rects_.size() + 4);
  for (const RECTL &a : rects_) Cut(a, r, out);
  rects_.swap(out);
}

void Region::Subtract(const Region &o) {
  for (const RECTL &r : o.rects_) Subtract(r);
}

void Region::Add(const RECTL &r) {
  if (EmptyRect(r)) return;
  std::vector<RECTL> pieces{r};
  for (const RECTL &a : rects_) {
    std::vector<RECTL> next;
    for (const RECTL &p : pieces) Cut(p, a, next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::Add(const Region &o) {
  for (const RECTL &r : o.rects_) Add(r);
}

void Region::Intersect(const RECTL &r) {
  std::vector<RECTL> out;
  for (const RECTL &a : rects_) {
    RECTL i = IntersectRect(a, r);
    if (!EmptyRect(i)) out.push_back(i);
  }
  rects_.swap(out);
}

void Region::Intersect(const Region &o) {
  std::vector<RECTL> out;
  for (const RECTL &a : rects_)
    for (const RECTL &b : o.rects_) {
      RECTL i = IntersectRect(a, b);
      if (!EmptyRect(i)) out.push_back(i);  // disjoint because a's and b's are
    }
  rects_.swap(out);
}

void Region::Xor(const Region &o) {
  Region a = *this, b = o;
  a.Subtract(o);
  b.Subtract(*this);
  a.Add(b);
  *this = a;
}

void Region::Offset(LONG dx, LONG dy) {
  for (RECTL &r : rects_) {
    r.xLeft += dx;
    r.xRight += dx;
    r.yBottom += dy;
    r.yTop += dy;
  }
}

bool Region::operator==(const Region &o) const {
  Region a = *this, b = o;
  a.Subtract(o);
  b.Subtract(*this);
  return a.Empty() && b.Empty();
}

}  // namespace gpi
