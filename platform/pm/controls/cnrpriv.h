/*
 * cnrpriv.h: what the two files of the container "#37" share: the container's state record
 * (its records, their order, the view, the scroll position), kept by container.cpp, and the
 * layout of the records in the window, computed by cnrlayout.cpp.
 *
 * Records live in the desktop's arena (a pool of this container), so that their addresses mean
 * the same in every program and fit the 32-bit fields of the structures a server sends. The
 * container never follows a record address it is handed unless the record is one of its own.
 */
#ifndef PM_CONTROLS_CNRPRIV_H
#define PM_CONTROLS_CNRPRIV_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ctlpriv.h"

namespace cnr {

// Where a record lies in the workspace: x from the left edge of the contents, y downwards from
// the top edge of the contents (top < bottom).
struct Box {
  LONG left = 0, right = 0, top = 0, bottom = 0;
};

// One record of the container, inserted or not.
struct Node {
  RECORDCORE *rec = nullptr;
  size_t bytes = 0;  // the record with the application's bytes
  // Unique in its container: a record allocated later at the same address has another.
  unsigned long serial = 0;
  bool inserted = false;
  Node *parent = nullptr;                   // nullptr: a top-level record (or not inserted)
  Node *prev = nullptr, *next = nullptr;    // siblings in item order
  Node *zprev = nullptr, *znext = nullptr;  // siblings in z-order, the top one first
  // Layout (cnrlayout.cpp), valid while the container is not dirty.
  bool shown = false;
  Box icon, text;
  Box cell;  // the record's whole place: its icon view cell, or its line in its column
};

// The children of a parent (or the top-level records), in item order and in z-order.
struct Siblings {
  Node *first = nullptr, *last = nullptr;
  Node *ztop = nullptr, *zbottom = nullptr;
};

// Arena memory for records and columns, handed out in pieces; freed with the container.
class Pool {
 public:
  Pool() = default;
  Pool(const Pool &) = delete;
  Pool &operator=(const Pool &) = delete;
  ~Pool();
  void *Alloc(size_t bytes);  // zero-filled, 8-byte aligned; nullptr when the arena is full
  void Free(void *p, size_t bytes);

 private:
  std::vector<char *> blocks_;
  char *next_ = nullptr;
  size_t left_ = 0;
  std::unordered_map<size_t, std::vector<void *>> free_;
};

struct Container {
  Pool pool;
  std::unordered_map<const RECORDCORE *, std::unique_ptr<Node>> nodes;  // every record
  std::unordered_map<const Node *, Siblings> children;                  // by parent
  Siblings roots;
  ULONG inserted = 0;  // records in the container, children included
  ULONG topLevel = 0;  // of them top-level records (CNRINFO.cRecords)
  CNRINFO info{};      // flWindowAttr and the other kept fields
  std::string title;
  Node *cursored = nullptr;   // the one record with CRA_CURSORED
  Node *anchor = nullptr;     // where a Shift range of the extended selection starts
  unsigned long serials = 0;  // the last record's serial
  // Detail view columns: allocated ones, and the inserted ones in order.
  std::unordered_map<const FIELDINFO *, size_t> fields;
  std::vector<FIELDINFO *> columns;
  // Scrolling and layout.
  LONG scrollX = 0, scrollY = 0;  // how far the contents are scrolled (never negative)
  LONG extentX = 0, extentY = 0;  // size of the contents
  bool dirty = true;              // the layout must be computed again

  Node *Find(const void *rec) const {
    auto it = nodes.find(static_cast<const RECORDCORE *>(rec));
    return it == nodes.end() ? nullptr : it->second.get();
  }
  Siblings &ChildrenOf(const Node *parent) { return parent ? children[parent] : roots; }
};

// ---- cnrlayout.cpp ----

// The view of the container as the layout sees it.
enum class View { Icon, Name, Text, Detail, Tree };
View ViewOf(ULONG flWindowAttr);

// The text a record shows in a view (pszIcon, pszName, pszText, pszTree; the first string
// column in the detail view), read safely; "" when it has none.
std::string RecordText(const Container &c, const Node &n, View view);

// Lays the records out again if the container is dirty, and keeps the scroll position within
// the contents.
void Arrange(HWND hwnd, Container &c);
// The visible part of the window: the window less the title and the column headings.
RECTL Viewport(HWND hwnd, const Container &c);
// The viewport in workspace coordinates (y upwards from the bottom edge of the contents).
RECTL ViewportInWorkspace(HWND hwnd, const Container &c);
// The rectangle of a shown record relative to the window, for CMA_ICON, CMA_TEXT or both.
// False for a record that is not shown.
bool RecordRect(HWND hwnd, Container &c, Node &n, ULONG extent, RECTL &out);
// Scrolls by distance (clamped to the contents); returns the distance actually scrolled.
LONG Scroll(HWND hwnd, Container &c, bool horizontal, LONG distance);
// The shown record whose icon or text rectangle holds the point (window coordinates) inside the
// viewport, or nullptr.
Node *RecordAt(HWND hwnd, Container &c, POINTL pt);
// The shown record nearest to `from` in a direction on the screen, by the records' places
// (cells): one whose place lies wholly beyond from's in that direction, in from's row (Left,
// Right) or column (Up, Down) if there is one, else the nearest other; nullptr when none lies
// that way. With page, the farthest such step that stays within one viewport of from.
enum class Dir { Left, Right, Up, Down };
Node *Neighbour(HWND hwnd, Container &c, Node *from, Dir dir, bool page);
// The distance to scroll (horizontal, vertical, as CM_SCROLLWINDOW takes them) that brings the
// shown record's place into the viewport.
void DistanceIntoView(HWND hwnd, Container &c, const Node &n, LONG &dx, LONG &dy);

// ---- cnrpaint.cpp ----
// WM_PAINT of a container: its title, the records shown in the viewport with their emphasis.
void PaintContainer(HWND hwnd, Container &c);

// Records in item order, depth-first (a parent before its children), inserted ones only.
Node *FirstInOrder(const Container &c);
Node *NextInOrder(const Container &c, const Node *n);

}  // namespace cnr

#endif
