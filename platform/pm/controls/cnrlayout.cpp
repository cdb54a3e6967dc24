/*
 * cnrlayout.cpp: where the container "#37" puts its records. The geometry is fixed and
 * documented (docs/controls.md, "Containers") so that a test can compute where a record lies:
 * every text is 8 units per byte wide, icon cells and lines have fixed sizes, the contents start
 * at the top left corner of the viewport and scroll within their extent. Painting
 * (cnrpaint.cpp), the mouse (RecordAt) and the keys (Neighbour: the record beside another on
 * the screen, by the places given here) all take the records' places from this file.
 *
 * Workspace coordinates here run from the top left corner of the contents, x to the right and y
 * downwards; window rectangles are PM's, y upwards from the window's lower left corner.
 */
#include "cnrpriv.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace cnr {

namespace {

constexpr LONG kCharW = 8;      // width of one byte of text
constexpr LONG kTitleH = 20;    // CA_CONTAINERTITLE
constexpr LONG kHeadingH = 16;  // CA_DETAILSVIEWTITLES in the detail view
constexpr LONG kCellW = 80;     // icon view cell
constexpr LONG kCellH = 60;
constexpr LONG kMiniCellH = 40;  // icon view cell with CV_MINI
constexpr LONG kIcon = 32;       // icon size in the icon view
constexpr LONG kMiniIcon = 16;   // icon size with CV_MINI, and in the name and tree views
constexpr LONG kNameLineH = 20;  // name and tree views
constexpr LONG kTextLineH = 16;  // text and detail views
constexpr LONG kTreeIndent = 16;
constexpr LONG kColumnW = 100;  // detail column without a width of its own
constexpr LONG kFlowGap = 8;    // between the columns of a flowed view

LONG TextWidth(const std::string &s) { return kCharW * static_cast<LONG>(s.size()); }

SWP WindowSize(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

LONG HeaderHeight(const Container &c) {
  LONG h = (c.info.flWindowAttr & CA_CONTAINERTITLE) ? kTitleH : 0;
  if (ViewOf(c.info.flWindowAttr) == View::Detail && (c.info.flWindowAttr & CA_DETAILSVIEWTITLES))
    h += kHeadingH;
  return h;
}

// A line of the name, text and tree views: icon (maybe zero width) then text.
void LineBoxes(Node &n, LONG x, LONG top, LONG lineH, LONG iconW, const std::string &text) {
  if (iconW > 0) {
    n.icon = Box{x + 2, x + 2 + iconW, top + 2, top + 2 + iconW};
    n.text = Box{n.icon.right + 4, n.icon.right + 4 + TextWidth(text), top + 2, top + lineH - 2};
  } else {
    n.icon = Box{x + 2, x + 2, top, top + lineH};
    n.text = Box{x + 2, x + 2 + TextWidth(text), top, top + lineH};
  }
}

// The shown records, in the order they are laid out.
std::vector<Node *> ShownRecords(const Container &c, View view) {
  std::vector<Node *> out;
  out.reserve(c.inserted);
  for (Node *n = c.roots.first; n;) {
    if (!(n->rec->flRecordAttr & CRA_FILTERED)) out.push_back(n);
    // The tree view shows the children of expanded records; the other views top level only.
    Node *down = nullptr;
    if (view == View::Tree && (n->rec->flRecordAttr & CRA_EXPANDED) &&
        !(n->rec->flRecordAttr & CRA_FILTERED)) {
      auto it = c.children.find(n);
      if (it != c.children.end()) down = it->second.first;
    }
    if (down) {
      n = down;
      continue;
    }
    while (n && !n->next) n = n->parent;
    if (n) n = n->next;
  }
  return out;
}

int Depth(const Node *n) {
  int d = 0;
  for (const Node *p = n->parent; p; p = p->parent) ++d;
  return d;
}

}  // namespace

View ViewOf(ULONG fl) {
  if (fl & CV_TREE) return View::Tree;
  if (fl & CV_DETAIL) return View::Detail;
  if (fl & CV_TEXT) return View::Text;
  if (fl & CV_NAME) return View::Name;
  return View::Icon;
}

std::string RecordText(const Container &c, const Node &n, View view) {
  const RECORDCORE *r = n.rec;
  const char *p = nullptr;
  switch (view) {
    case View::Icon: p = r->pszIcon; break;
    case View::Name: p = r->pszName; break;
    case View::Text: p = r->pszText; break;
    case View::Tree: p = r->pszTree; break;
    case View::Detail:
      p = r->pszText;
      for (const FIELDINFO *f : c.columns) {
        if (!(f->flData & CFA_STRING) || f->offStruct + sizeof(PSZ) > n.bytes) continue;
        std::memcpy(&p, reinterpret_cast<const char *>(r) + f->offStruct, sizeof p);
        break;
      }
      break;
  }
  std::string s;
  if (p) ctl::ReadOwnText(p, 4096, s);
  return s;
}

void Arrange(HWND hwnd, Container &c) {
  RECTL vp = Viewport(hwnd, c);
  LONG vpW = vp.xRight - vp.xLeft, vpH = vp.yTop - vp.yBottom;
  if (c.dirty) {
    for (auto &kv : c.nodes) kv.second->shown = false;
    ULONG fl = c.info.flWindowAttr;
    View view = ViewOf(fl);
    bool mini = (fl & CV_MINI) != 0;
    std::vector<Node *> shown = ShownRecords(c, view);
    LONG right = 0, bottom = 0;
    if (view == View::Icon) {
      LONG cellH = mini ? kMiniCellH : kCellH, icon = mini ? kMiniIcon : kIcon;
      LONG cols = std::max<LONG>(1, vpW / kCellW);
      for (size_t i = 0; i < shown.size(); ++i) {
        Node &n = *shown[i];
        LONG x = static_cast<LONG>(i % cols) * kCellW, top = static_cast<LONG>(i / cols) * cellH;
        LONG w = std::min(kCellW - 4, TextWidth(RecordText(c, n, view)));
        n.icon = Box{x + (kCellW - icon) / 2, x + (kCellW + icon) / 2, top + 4, top + 4 + icon};
        n.text = Box{x + (kCellW - w) / 2, x + (kCellW - w) / 2 + w, n.icon.bottom + 4,
                     n.icon.bottom + 20};
        n.cell = Box{x, x + kCellW, top, top + cellH};
        right = std::max(right, x + kCellW);
        bottom = std::max(bottom, top + cellH);
      }
    } else {
      LONG lineH = (view == View::Name || view == View::Tree) ? kNameLineH : kTextLineH;
      LONG iconW = (view == View::Name || (view == View::Tree && !(fl & CV_TEXT))) ? kMiniIcon : 0;
      LONG rowW = 0;
      if (view == View::Detail)
        for (const FIELDINFO *f : c.columns)
          rowW += f->cxWidth ? static_cast<LONG>(f->cxWidth) : kColumnW;
      if (view == View::Detail && rowW == 0) rowW = kColumnW;
      bool flow = (fl & CV_FLOW) && (view == View::Name || view == View::Text);
      LONG perColumn = flow ? std::max<LONG>(1, vpH / lineH) : static_cast<LONG>(shown.size()) + 1;
      // A flowed view's columns are as wide as the widest line of the view, plus a gap.
      LONG columnW = 0;
      if (flow)
        for (Node *n : shown)
          columnW = std::max(
              columnW, 2 + (iconW ? iconW + 4 : 0) + TextWidth(RecordText(c, *n, view)) + kFlowGap);
      for (size_t i = 0; i < shown.size(); ++i) {
        Node &n = *shown[i];
        LONG col = static_cast<LONG>(i) / perColumn, line = static_cast<LONG>(i) % perColumn;
        LONG x = col * columnW, top = line * lineH;
        n.cell = Box{x, x + std::max<LONG>(columnW, 1), top, top + lineH};
        if (view == View::Detail) {
          n.icon = Box{0, 0, top, top + lineH};
          n.text = Box{0, rowW, top, top + lineH};
        } else {
          if (view == View::Tree) x += kTreeIndent * Depth(&n);
          LineBoxes(n, x, top, lineH, iconW, RecordText(c, n, view));
        }
        right = std::max({right, n.text.right, n.icon.right});
        bottom = std::max(bottom, top + lineH);
      }
    }
    for (Node *n : shown) n->shown = true;
    c.extentX = right;
    c.extentY = bottom;
    c.dirty = false;
  }
  c.scrollX = std::clamp<LONG>(c.scrollX, 0, std::max<LONG>(0, c.extentX - vpW));
  c.scrollY = std::clamp<LONG>(c.scrollY, 0, std::max<LONG>(0, c.extentY - vpH));
}

RECTL Viewport(HWND hwnd, const Container &c) {
  SWP swp = WindowSize(hwnd);
  LONG top = std::max<LONG>(0, swp.cy - HeaderHeight(c));
  return RECTL{0, 0, std::max<LONG>(0, swp.cx), top};
}

RECTL ViewportInWorkspace(HWND hwnd, const Container &c) {
  RECTL vp = Viewport(hwnd, c);
  LONG w = vp.xRight - vp.xLeft, h = vp.yTop - vp.yBottom;
  LONG top = std::max(c.extentY, h) - c.scrollY;
  return RECTL{c.scrollX, top - h, c.scrollX + w, top};
}

bool RecordRect(HWND hwnd, Container &c, Node &n, ULONG extent, RECTL &out) {
  Arrange(hwnd, c);
  if (!n.inserted || !n.shown || !(extent & (CMA_ICON | CMA_TEXT))) return false;
  Box b;
  if ((extent & CMA_ICON) && (extent & CMA_TEXT)) {
    b = Box{std::min(n.icon.left, n.text.left), std::max(n.icon.right, n.text.right),
            std::min(n.icon.top, n.text.top), std::max(n.icon.bottom, n.text.bottom)};
  } else {
    b = (extent & CMA_ICON) ? n.icon : n.text;
  }
  LONG vpTop = Viewport(hwnd, c).yTop;
  out.xLeft = b.left - c.scrollX;
  out.xRight = b.right - c.scrollX;
  out.yTop = vpTop - b.top + c.scrollY;
  out.yBottom = vpTop - b.bottom + c.scrollY;
  return true;
}

LONG Scroll(HWND hwnd, Container &c, bool horizontal, LONG distance) {
  Arrange(hwnd, c);
  LONG &pos = horizontal ? c.scrollX : c.scrollY;
  LONG before = pos;
  pos += distance;
  Arrange(hwnd, c);  // clamps
  return pos - before;
}

Node *RecordAt(HWND hwnd, Container &c, POINTL pt) {
  Arrange(hwnd, c);
  // Records scrolled under the title line or the column headings are not shown there.
  RECTL vp = Viewport(hwnd, c);
  if (pt.x < vp.xLeft || pt.x >= vp.xRight || pt.y < vp.yBottom || pt.y >= vp.yTop) return nullptr;
  for (Node *n = FirstInOrder(c); n; n = NextInOrder(c, n)) {
    if (!n->shown) continue;
    for (ULONG part : {CMA_ICON, CMA_TEXT}) {
      RECTL r;
      if (RecordRect(hwnd, c, *n, part, r) && pt.x >= r.xLeft && pt.x < r.xRight &&
          pt.y >= r.yBottom && pt.y < r.yTop)
        return n;
    }
  }
  return nullptr;
}

namespace {

// How far b lies beyond a in the direction (negative or zero: not wholly beyond), and how far
// their centres lie apart across it; true when they share a row (Left, Right) or a column.
struct Step {
  LONG along, across;
  bool inLine;
};

Step StepTo(const Box &a, const Box &b, Dir dir) {
  Step s{};
  switch (dir) {
    case Dir::Right: s.along = b.left - a.right + 1; break;
    case Dir::Left: s.along = a.left - b.right + 1; break;
    case Dir::Down: s.along = b.top - a.bottom + 1; break;
    case Dir::Up: s.along = a.top - b.bottom + 1; break;
  }
  bool across = dir == Dir::Left || dir == Dir::Right;
  if (across) {
    s.across = std::abs((a.top + a.bottom) - (b.top + b.bottom)) / 2;
    s.inLine = b.top < a.bottom && b.bottom > a.top;
  } else {
    s.across = std::abs((a.left + a.right) - (b.left + b.right)) / 2;
    s.inLine = b.left < a.right && b.right > a.left;
  }
  return s;
}

Node *OneStep(Container &c, Node *from, Dir dir) {
  Node *best = nullptr;
  Step bestStep{};
  for (Node *n = FirstInOrder(c); n; n = NextInOrder(c, n)) {
    if (!n->shown || n == from) continue;
    Step s = StepTo(from->cell, n->cell, dir);
    if (s.along <= 0) continue;
    bool better;
    if (!best)
      better = true;
    else if (s.inLine != bestStep.inLine)
      better = s.inLine;
    else if (s.inLine)
      better =
          s.along < bestStep.along || (s.along == bestStep.along && s.across < bestStep.across);
    else
      better = s.along + s.across < bestStep.along + bestStep.across;
    if (better) {
      best = n;
      bestStep = s;
    }
  }
  return best;
}

}  // namespace

Node *Neighbour(HWND hwnd, Container &c, Node *from, Dir dir, bool page) {
  Arrange(hwnd, c);
  if (!from || !from->shown) return nullptr;
  Node *to = OneStep(c, from, dir);
  if (!page || !to) return to;
  RECTL vp = Viewport(hwnd, c);
  bool across = dir == Dir::Left || dir == Dir::Right;
  LONG room = across ? vp.xRight - vp.xLeft : vp.yTop - vp.yBottom;
  // Farther steps while the record reached still lies within one viewport of from.
  for (Node *next = OneStep(c, to, dir); next; next = OneStep(c, next, dir)) {
    LONG reach = 0;
    switch (dir) {
      case Dir::Right: reach = next->cell.right - from->cell.left; break;
      case Dir::Left: reach = from->cell.right - next->cell.left; break;
      case Dir::Down: reach = next->cell.bottom - from->cell.top; break;
      case Dir::Up: reach = from->cell.bottom - next->cell.top; break;
    }
    if (reach > room) break;
    to = next;
  }
  return to;
}

void DistanceIntoView(HWND hwnd, Container &c, const Node &n, LONG &dx, LONG &dy) {
  Arrange(hwnd, c);
  RECTL vp = Viewport(hwnd, c);
  LONG w = vp.xRight - vp.xLeft, h = vp.yTop - vp.yBottom;
  dx = dy = 0;
  if (!n.shown) return;
  // Workspace x from the left, y downwards from the top: the viewport shows scrollX ... + w
  // and scrollY ... + h.
  if (n.cell.left < c.scrollX)
    dx = n.cell.left - c.scrollX;
  else if (n.cell.right > c.scrollX + w)
    dx = std::min(n.cell.right - (c.scrollX + w), n.cell.left - c.scrollX);
  if (n.cell.top < c.scrollY)
    dy = n.cell.top - c.scrollY;
  else if (n.cell.bottom > c.scrollY + h)
    dy = std::min(n.cell.bottom - (c.scrollY + h), n.cell.top - c.scrollY);
}

Node *FirstInOrder(const Container &c) { return c.roots.first; }

Node *NextInOrder(const Container &c, const Node *n) {
  auto it = c.children.find(n);
  if (it != c.children.end() && it->second.first) return it->second.first;
  while (n && !n->next) n = n->parent;
  return n ? n->next : nullptr;
}

}  // namespace cnr
