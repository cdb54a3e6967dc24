/*
 * region.h: a set of pels as disjoint rectangles (each excluding its top and right edge). Used
 * for visible regions of windows, update regions, clip regions and the HRGN objects of the GPI.
 * Rectangle lists stay short for window shapes, so the operations are plain list algebra.
 */
#ifndef GPI_REGION_H
#define GPI_REGION_H

#include <vector>

#include "os2def.h"

namespace gpi {

inline bool EmptyRect(const RECTL &r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }
RECTL IntersectRect(const RECTL &a, const RECTL &b);

class Region {
 public:
  Region() = default;
  explicit Region(const RECTL &r) {
    if (!EmptyRect(r)) rects_.push_back(r);
  }

  bool Empty() const { return rects_.empty(); }
  const std::vector<RECTL> &Rects() const { return rects_; }
  RECTL Box() const;  // bounding box, all zero when empty
  bool Contains(LONG x, LONG y) const;
  void Clear() { rects_.clear(); }

  void Add(const RECTL &r);  // union
  void Add(const Region &o);
  void Subtract(const RECTL &r);
  void Subtract(const Region &o);
  void Intersect(const RECTL &r);
  void Intersect(const Region &o);
  void Xor(const Region &o);
  void Offset(LONG dx, LONG dy);
  bool operator==(const Region &o) const;  // same pels

 private:
  std::vector<RECTL> rects_;
};

}  // namespace gpi

#endif
