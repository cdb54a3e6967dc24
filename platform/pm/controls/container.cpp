/*
 * container.cpp: the container class "#37": records allocated in the arena, inserted in item
 * order and z-order (children of a record for the tree view), removed and freed; the container
 * information (views, title); record queries and the string search; emphasis with the single,
 * multiple and extended selection styles; record rectangles, scrolling and the viewport (the
 * geometry is in cnrlayout.cpp); detail view columns; the notifications CN_EMPHASIS, CN_ENTER,
 * CN_SCROLL and CN_CONTEXTMENU to the owner. One handler per message.
 *
 * Every address a message hands in is copied through ctl::ReadBytes / WriteBytes, and every
 * record address is looked up among the container's own records before it is used, so a bad
 * pointer or a stranger's record is answered FALSE / 0 (or -1 where PM answers -1), never
 * followed.
 *
 * Not handled yet: drawing beyond validating the window, direct editing (CM_OPENEDIT), sorting
 * and filtering (CM_SORTRECORD, CM_FILTER), drag and drop, split detail views, bitmaps and
 * icons.
 *
 * The mouse and the keyboard (Press, Char): a press of button 1 on a record takes the focus and
 * makes it the cursored record and selects it alone (single and extended selection), or toggles
 * its selection (multiple selection, and Ctrl in extended selection), or selects the run from the
 * anchor to it (Shift in extended selection), through the same path as CM_SETRECORDEMPHASIS; a
 * press on empty space clears an extended selection; a double click and Enter give CN_ENTER.
 * The arrows move the cursor to the nearest record that way on the screen, by the places
 * cnrlayout.cpp gives the records (a grid of cells in the icon view, lines in columns in the
 * others), Page Up and Page Down by a viewport, Home and End to the first and last record; the
 * record reached is selected as a click selects it (multiple selection: the cursor only; space
 * toggles) and scrolled into view. Other keys go on to the owner.
 */
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "bsemem.h"
#include "cnrpriv.h"
#include "sysclass.h"

static_assert(sizeof(CNRINFO) == 92, "CNRINFO keeps its 32-bit layout");
static_assert(sizeof(SEARCHSTRING) == 20, "SEARCHSTRING keeps its 32-bit layout");
static_assert(sizeof(QUERYRECORDRECT) == 16, "QUERYRECORDRECT keeps its 32-bit layout");

namespace cnr {

// ---- The arena pool ----

namespace {
constexpr size_t kBlock = 256 * 1024;
size_t Rounded(size_t n) { return (n + 7) & ~static_cast<size_t>(7); }
}  // namespace

Pool::~Pool() {
  for (char *b : blocks_) DosFreeMem(b);
}

void *Pool::Alloc(size_t bytes) {
  bytes = Rounded(bytes);
  auto f = free_.find(bytes);
  if (f != free_.end() && !f->second.empty()) {
    void *p = f->second.back();
    f->second.pop_back();
    std::memset(p, 0, bytes);
    return p;
  }
  if (bytes > left_) {
    size_t size = std::max(kBlock, bytes);
    PVOID b = nullptr;
    if (DosAllocSharedMem(&b, nullptr, static_cast<ULONG>(size),
                          PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE) != 0 ||
        !b)
      return nullptr;
    blocks_.push_back(static_cast<char *>(b));
    next_ = static_cast<char *>(b);
    left_ = size;
  }
  void *p = next_;
  next_ += bytes;
  left_ -= bytes;
  std::memset(p, 0, bytes);
  return p;
}

void Pool::Free(void *p, size_t bytes) { free_[Rounded(bytes)].push_back(p); }

}  // namespace cnr

namespace {

using cnr::Container;
using cnr::Node;
using cnr::Siblings;

// The record behind an address handed in a message: one of this container's, or nullptr.
Node *Known(Container &c, const void *rec) { return rec ? c.Find(rec) : nullptr; }
Node *Inserted(Container &c, const void *rec) {
  Node *n = Known(c, rec);
  return n && n->inserted ? n : nullptr;
}

// A record held across a notification: the owner may remove or free records while it handles
// one, so what goes on afterwards finds the record again (by its address and serial, as a record
// allocated meanwhile may have the same address) and leaves it alone when it is gone.
struct Held {
  const RECORDCORE *rec = nullptr;
  unsigned long serial = 0;
};
Held Hold(const Node *n) { return n ? Held{n->rec, n->serial} : Held{}; }
// The held record while it is still inserted, else nullptr.
Node *Again(Container &c, Held h) {
  Node *n = Inserted(c, h.rec);
  return n && n->serial == h.serial ? n : nullptr;
}

void Changed(HWND hwnd, Container &c) {
  c.dirty = true;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// ---- Linking records into their sibling lists ----

void LinkItem(Siblings &s, Node *n, Node *after) {  // after nullptr: first
  n->prev = after;
  n->next = after ? after->next : s.first;
  (n->next ? n->next->prev : s.last) = n;
  (after ? after->next : s.first) = n;
}

void LinkZ(Siblings &s, Node *n, bool top) {
  if (top) {
    n->zprev = nullptr;
    n->znext = s.ztop;
    (s.ztop ? s.ztop->zprev : s.zbottom) = n;
    s.ztop = n;
  } else {
    n->znext = nullptr;
    n->zprev = s.zbottom;
    (s.zbottom ? s.zbottom->znext : s.ztop) = n;
    s.zbottom = n;
  }
}

void Unlink(Siblings &s, Node *n) {
  (n->prev ? n->prev->next : s.first) = n->next;
  (n->next ? n->next->prev : s.last) = n->prev;
  (n->zprev ? n->zprev->znext : s.ztop) = n->znext;
  (n->znext ? n->znext->zprev : s.zbottom) = n->zprev;
  n->prev = n->next = n->zprev = n->znext = nullptr;
}

// Takes n and its descendants out of the container (they stay allocated).
void RemoveTree(Container &c, Node *n) {
  auto it = c.children.find(n);
  if (it != c.children.end()) {
    while (Node *child = it->second.first) RemoveTree(c, child);
    c.children.erase(n);
  }
  Unlink(c.ChildrenOf(n->parent), n);
  if (!n->parent) --c.topLevel;
  if (c.cursored == n) c.cursored = nullptr;
  if (c.anchor == n) c.anchor = nullptr;
  n->inserted = false;
  n->parent = nullptr;
  n->shown = false;
  --c.inserted;
}

void FreeNode(Container &c, Node *n) {
  c.pool.Free(n->rec, n->bytes);
  c.nodes.erase(n->rec);
}

// ---- Records ----

MRESULT AllocRecord(Container &c, MPARAM mp1, MPARAM mp2) {
  ULONG extra = LONGFROMMP(mp1), count = LONGFROMMP(mp2);
  if (count == 0 || count > 65535 || extra > 65535) return MRFROMLONG(0);
  size_t bytes = sizeof(RECORDCORE) + extra;
  RECORDCORE *first = nullptr, *prev = nullptr;
  for (ULONG i = 0; i < count; ++i) {
    auto *r = static_cast<RECORDCORE *>(c.pool.Alloc(bytes));
    if (!r) {  // the arena is full: give back what this call took
      for (RECORDCORE *p = first; p;) {
        RECORDCORE *next = p->preccNextRecord;
        FreeNode(c, c.Find(p));
        p = next;
      }
      return MRFROMLONG(0);
    }
    r->cb = sizeof(RECORDCORE);
    auto n = std::make_unique<Node>();
    n->rec = r;
    n->bytes = bytes;
    n->serial = ++c.serials;
    c.nodes.emplace(r, std::move(n));
    (prev ? prev->preccNextRecord : first) = r;
    prev = r;
  }
  return MRFROMP(first);
}

MRESULT InsertRecord(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  RECORDINSERT ri;
  if (!ctl::ReadBytes(&ri, PVOIDFROMMP(mp2), sizeof ri) || ri.cRecordsInsert == 0)
    return MRFROMLONG(0);
  Node *parent = nullptr;
  if (ri.pRecordParent && !(parent = Inserted(c, ri.pRecordParent))) return MRFROMLONG(0);
  Node *after = nullptr;
  auto order = reinterpret_cast<uintptr_t>(ri.pRecordOrder);
  Siblings &sib = c.ChildrenOf(parent);
  if (order == CMA_END) {
    after = sib.last;
  } else if (order != CMA_FIRST) {
    after = Inserted(c, ri.pRecordOrder);
    if (!after || after->parent != parent) return MRFROMLONG(0);
  }
  // Every record of the chain must be one of ours, not inserted, and named once.
  std::vector<Node *> chain;
  std::unordered_set<Node *> seen;
  RECORDCORE *r = static_cast<RECORDCORE *>(PVOIDFROMMP(mp1));
  for (ULONG i = 0; i < ri.cRecordsInsert; ++i) {
    Node *n = Known(c, r);
    if (!n || n->inserted || !seen.insert(n).second) return MRFROMLONG(0);
    chain.push_back(n);
    r = n->rec->preccNextRecord;
  }
  for (Node *n : chain) {
    LinkItem(sib, n, after);
    LinkZ(sib, n, ri.zOrder != CMA_BOTTOM);
    n->parent = parent;
    n->inserted = true;
    after = n;
    ++c.inserted;
    if (!parent) ++c.topLevel;
  }
  Changed(hwnd, c);
  return MRFROMLONG(c.topLevel);
}

// Reads an array of count record addresses; false when it cannot be read.
bool ReadRecordArray(MPARAM mp, ULONG count, std::vector<RECORDCORE *> &out) {
  out.resize(count);
  return ctl::ReadBytes(out.data(), PVOIDFROMMP(mp), count * sizeof(RECORDCORE *));
}

constexpr ULONG kMinusOne = static_cast<ULONG>(-1);

MRESULT RemoveRecord(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  USHORT count = SHORT1FROMMP(mp2), flags = SHORT2FROMMP(mp2);
  std::vector<Node *> gone;
  if (count == 0) {  // every record
    for (Node *n = c.roots.first; n; n = n->next) gone.push_back(n);
  } else {
    std::vector<RECORDCORE *> recs;
    if (!ReadRecordArray(mp1, count, recs)) return MRFROMLONG(kMinusOne);
    for (RECORDCORE *r : recs) {
      Node *n = Inserted(c, r);
      if (!n) return MRFROMLONG(kMinusOne);
      gone.push_back(n);
    }
  }
  std::vector<Node *> freed;
  for (Node *n : gone) {
    if (!n->inserted) continue;  // named twice, or below a record removed before
    if (flags & CMA_FREE) {
      // The descendants go with it.
      std::vector<Node *> todo{n};
      while (!todo.empty()) {
        Node *m = todo.back();
        todo.pop_back();
        freed.push_back(m);
        auto it = c.children.find(m);
        if (it != c.children.end())
          for (Node *k = it->second.first; k; k = k->next) todo.push_back(k);
      }
    }
    RemoveTree(c, n);
  }
  for (Node *n : freed) FreeNode(c, n);
  Changed(hwnd, c);
  return MRFROMLONG(c.topLevel);
}

MRESULT FreeRecord(Container &c, MPARAM mp1, MPARAM mp2) {
  ULONG count = LONGFROMMP(mp2);
  std::vector<RECORDCORE *> recs;
  if (count == 0 || count > 65535 || !ReadRecordArray(mp1, count, recs)) return MRFROMLONG(FALSE);
  std::unordered_set<Node *> seen;
  for (RECORDCORE *r : recs) {
    Node *n = Known(c, r);
    if (!n || n->inserted || !seen.insert(n).second) return MRFROMLONG(FALSE);
  }
  for (Node *n : seen) FreeNode(c, n);
  return MRFROMLONG(TRUE);
}

// ---- Container information ----

MRESULT QueryCnrInfo(Container &c, MPARAM mp1, MPARAM mp2) {
  CNRINFO info = c.info;
  info.cb = sizeof(CNRINFO);
  info.cRecords = c.topLevel;
  info.cFields = static_cast<ULONG>(c.columns.size());
  size_t n = std::min<size_t>(LONGFROMMP(mp2), sizeof info);
  if (!ctl::WriteBytes(PVOIDFROMMP(mp1), &info, n)) return MRFROMLONG(0);
  return MRFROMLONG(n);
}

MRESULT SetCnrInfo(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  CNRINFO in;
  if (!ctl::ReadBytes(&in, PVOIDFROMMP(mp1), sizeof in)) return MRFROMLONG(FALSE);
  ULONG what = LONGFROMMP(mp2);
  if (what & CMA_CNRTITLE) {
    std::string title;
    if (in.pszCnrTitle &&
        !ctl::ReadText(static_cast<const char *>(ctl::ArenaPointer(in.pszCnrTitle)), 4096, title))
      return MRFROMLONG(FALSE);
    c.title = title;
    c.info.pszCnrTitle = in.pszCnrTitle;
  }
  if (what & CMA_FLWINDOWATTR) {
    if (cnr::ViewOf(in.flWindowAttr) != cnr::ViewOf(c.info.flWindowAttr)) c.scrollX = c.scrollY = 0;
    c.info.flWindowAttr = in.flWindowAttr;
  }
  if (what & CMA_PSORTRECORD) c.info.pSortRecord = in.pSortRecord;
  if (what & CMA_PFIELDINFOLAST) c.info.pFieldInfoLast = in.pFieldInfoLast;
  if (what & CMA_PFIELDINFOOBJECT) c.info.pFieldInfoObject = in.pFieldInfoObject;
  if (what & CMA_PTLORIGIN) c.info.ptlOrigin = in.ptlOrigin;
  if (what & CMA_DELTA) c.info.cDelta = in.cDelta;
  if (what & CMA_SLBITMAPORICON) c.info.slBitmapOrIcon = in.slBitmapOrIcon;
  if (what & CMA_LINESPACING) c.info.cyLineSpacing = in.cyLineSpacing;
  Changed(hwnd, c);
  return MRFROMLONG(TRUE);
}

// ---- Queries and the search ----

MRESULT QueryRecord(Container &c, MPARAM mp1, MPARAM mp2) {
  USHORT cmd = SHORT1FROMMP(mp2);
  bool z = (SHORT2FROMMP(mp2) & CMA_ZORDER) != 0;
  auto pick = [&](const Siblings &s, bool first) -> Node * {
    return z ? (first ? s.ztop : s.zbottom) : (first ? s.first : s.last);
  };
  Node *n = nullptr;
  switch (cmd) {
    case CMA_FIRST:
    case CMA_LAST: n = pick(c.roots, cmd == CMA_FIRST); break;
    case CMA_NEXT:
    case CMA_PREV: {
      Node *from = Inserted(c, PVOIDFROMMP(mp1));
      if (from)
        n = cmd == CMA_NEXT ? (z ? from->znext : from->next) : (z ? from->zprev : from->prev);
      break;
    }
    case CMA_FIRSTCHILD:
    case CMA_LASTCHILD: {
      Node *from = Inserted(c, PVOIDFROMMP(mp1));
      auto it = from ? c.children.find(from) : c.children.end();
      if (it != c.children.end()) n = pick(it->second, cmd == CMA_FIRSTCHILD);
      break;
    }
    case CMA_PARENT: {
      Node *from = Inserted(c, PVOIDFROMMP(mp1));
      if (from) n = from->parent;
      break;
    }
  }
  return MRFROMP(n ? n->rec : nullptr);
}

// The record to start after: CMA_FIRST means from the first record.
bool StartAfter(Container &c, MPARAM mp, Node *&after) {
  after = nullptr;
  if (reinterpret_cast<uintptr_t>(PVOIDFROMMP(mp)) == CMA_FIRST) return true;
  after = Inserted(c, PVOIDFROMMP(mp));
  return after != nullptr;
}

MRESULT QueryRecordEmphasis(Container &c, MPARAM mp1, MPARAM mp2) {
  Node *after;
  if (!StartAfter(c, mp1, after)) return MRFROMLONG(0);
  ULONG mask = SHORT1FROMMP(mp2);
  for (Node *n = after ? NextInOrder(c, after) : FirstInOrder(c); n; n = NextInOrder(c, n))
    if ((n->rec->flRecordAttr & mask) == mask) return MRFROMP(n->rec);
  return MRFROMLONG(0);
}

cnr::View SearchView(const Container &c, ULONG usView) {
  if (usView & CV_ICON) return cnr::View::Icon;
  if (usView & CV_NAME) return cnr::View::Name;
  if (usView & CV_TEXT) return cnr::View::Text;
  if (usView & CV_DETAIL) return cnr::View::Detail;
  return cnr::ViewOf(c.info.flWindowAttr);  // none named: the view shown
}

bool Matches(const std::string &text, const std::string &want, bool prefix, bool cased) {
  auto eq = [cased](char a, char b) {
    if (cased) return a == b;
    auto up = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; };
    return up(a) == up(b);
  };
  if (prefix)
    return text.size() >= want.size() && std::equal(want.begin(), want.end(), text.begin(), eq);
  return std::search(text.begin(), text.end(), want.begin(), want.end(), eq) != text.end();
}

MRESULT SearchString(Container &c, MPARAM mp1, MPARAM mp2) {
  SEARCHSTRING ss;
  std::string want;
  if (!ctl::ReadBytes(&ss, PVOIDFROMMP(mp1), sizeof ss) || ss.cb < sizeof ss ||
      !ctl::ReadText(static_cast<const char *>(ctl::ArenaPointer(ss.pszSearch)), 4096, want))
    return MRFROMLONG(0);
  Node *after;
  if (!StartAfter(c, mp2, after)) return MRFROMLONG(0);
  cnr::View view = SearchView(c, ss.usView);
  for (Node *n = after ? NextInOrder(c, after) : FirstInOrder(c); n; n = NextInOrder(c, n))
    if (Matches(RecordText(c, *n, view), want, ss.fsPrefix != 0, ss.fsCaseSensitive != 0))
      return MRFROMP(n->rec);
  return MRFROMLONG(0);
}

// ---- Emphasis ----

constexpr ULONG kEmphasis = CRA_SELECTED | CRA_TARGET | CRA_CURSORED | CRA_INUSE | CRA_SOURCE;

// Sets or clears attributes of one record; returns the bits that changed.
ULONG SetAttr(Node *n, ULONG attrs, bool on) {
  ULONG before = n->rec->flRecordAttr;
  n->rec->flRecordAttr = on ? (before | attrs) : (before & ~attrs);
  return n->rec->flRecordAttr ^ before;
}

// A single-selection container has one selected record, and every container one cursored
// record: when the record gets either, the others lose it. Every attribute is set before the
// owner hears of any change; the owner is told of the record asked for first, then of each
// record that lost something, once with all it lost (a record the owner took away meanwhile is
// not told of).
MRESULT SetRecordEmphasis(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  Node *n = Inserted(c, PVOIDFROMMP(mp1));
  bool on = SHORT1FROMMP(mp2) != 0;
  ULONG attrs = SHORT2FROMMP(mp2) & kEmphasis;
  if (!n || !attrs) return MRFROMLONG(FALSE);
  bool single = !(ctl::StyleOf(hwnd) & (CCS_MULTIPLESEL | CCS_EXTENDSEL));
  ULONG exclusive = on ? (attrs & CRA_CURSORED) | (single ? attrs & CRA_SELECTED : 0) : 0;
  std::vector<std::pair<Held, ULONG>> changed;
  if (ULONG bits = SetAttr(n, attrs, on)) changed.emplace_back(Hold(n), bits);
  if (exclusive) {
    for (Node *m = FirstInOrder(c); m; m = NextInOrder(c, m))
      if (m != n)
        if (ULONG bits = SetAttr(m, m->rec->flRecordAttr & exclusive, false))
          changed.emplace_back(Hold(m), bits);
  }
  if (attrs & CRA_CURSORED && (on || c.cursored == n)) c.cursored = on ? n : nullptr;
  if (!changed.empty()) WinInvalidateRect(hwnd, nullptr, FALSE);
  for (auto &[held, bits] : changed) {
    Node *m = Again(c, held);
    if (!m) continue;
    NOTIFYRECORDEMPHASIS ne{hwnd, m->rec, bits};
    ctl::NotifyOwner(hwnd, CN_EMPHASIS, MPFROMP(&ne));
  }
  return MRFROMLONG(TRUE);
}

// ---- Rectangles, scrolling, arranging ----

MRESULT QueryRecordRect(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  QUERYRECORDRECT q;
  if (!ctl::ReadBytes(&q, PVOIDFROMMP(mp2), sizeof q)) return MRFROMLONG(FALSE);
  Node *n = Inserted(c, ctl::ArenaPointer(q.pRecord));
  RECTL r;
  if (!n || !cnr::RecordRect(hwnd, c, *n, q.fsExtent, r)) return MRFROMLONG(FALSE);
  return MRFROMLONG(ctl::WriteBytes(PVOIDFROMMP(mp1), &r, sizeof r) ? TRUE : FALSE);
}

MRESULT ScrollWindow(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  ULONG dir = LONGFROMMP(mp1);
  if (dir != CMA_HORIZONTAL && dir != CMA_VERTICAL) return MRFROMLONG(FALSE);
  LONG moved = cnr::Scroll(hwnd, c, dir == CMA_HORIZONTAL, static_cast<LONG>(LONGFROMMP(mp2)));
  if (moved) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
    NOTIFYSCROLL ns{hwnd, moved, dir};
    ctl::NotifyOwner(hwnd, CN_SCROLL, MPFROMP(&ns));
  }
  return MRFROMLONG(TRUE);
}

MRESULT QueryViewportRect(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  cnr::Arrange(hwnd, c);
  USHORT which = SHORT1FROMMP(mp2);
  RECTL r;
  if (which == CMA_WINDOW)
    r = cnr::Viewport(hwnd, c);
  else if (which == CMA_WORKSPACE)
    r = cnr::ViewportInWorkspace(hwnd, c);
  else
    return MRFROMLONG(FALSE);
  return MRFROMLONG(ctl::WriteBytes(PVOIDFROMMP(mp1), &r, sizeof r) ? TRUE : FALSE);
}

MRESULT InvalidateRecord(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  USHORT count = SHORT1FROMMP(mp2);
  if (count) {
    std::vector<RECORDCORE *> recs;
    if (!ReadRecordArray(mp1, count, recs)) return MRFROMLONG(FALSE);
    for (RECORDCORE *r : recs)
      if (!Inserted(c, r)) return MRFROMLONG(FALSE);
  }
  Changed(hwnd, c);
  return MRFROMLONG(TRUE);
}

MRESULT ExpandTree(HWND hwnd, Container &c, MPARAM mp1, bool expand) {
  Node *n = Inserted(c, PVOIDFROMMP(mp1));
  if (!n) return MRFROMLONG(FALSE);
  ULONG before = n->rec->flRecordAttr;
  n->rec->flRecordAttr = expand ? ((before | CRA_EXPANDED) & ~CRA_COLLAPSED)
                                : ((before | CRA_COLLAPSED) & ~CRA_EXPANDED);
  if (n->rec->flRecordAttr != before) {
    Changed(hwnd, c);
    ctl::NotifyOwner(hwnd, expand ? CN_EXPANDTREE : CN_COLLAPSETREE, MPFROMP(n->rec));
  }
  return MRFROMLONG(TRUE);
}

// ---- Detail view columns ----

MRESULT AllocDetailFieldInfo(Container &c, MPARAM mp1) {
  ULONG count = LONGFROMMP(mp1);
  if (count == 0 || count > 1024) return MRFROMLONG(0);
  FIELDINFO *first = nullptr, *prev = nullptr;
  for (ULONG i = 0; i < count; ++i) {
    auto *f = static_cast<FIELDINFO *>(c.pool.Alloc(sizeof(FIELDINFO)));
    if (!f) return MRFROMLONG(0);
    f->cb = sizeof(FIELDINFO);
    c.fields.emplace(f, 0);
    (prev ? prev->pNextFieldInfo : first) = f;
    prev = f;
  }
  return MRFROMP(first);
}

bool IsColumn(const Container &c, const FIELDINFO *f) {
  return std::find(c.columns.begin(), c.columns.end(), f) != c.columns.end();
}

MRESULT InsertDetailFieldInfo(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  FIELDINFOINSERT fi;
  if (!ctl::ReadBytes(&fi, PVOIDFROMMP(mp2), sizeof fi) || fi.cFieldInfoInsert == 0)
    return MRFROMLONG(0);
  auto order = reinterpret_cast<uintptr_t>(fi.pFieldInfoOrder);
  size_t at = c.columns.size();
  if (order == CMA_FIRST) {
    at = 0;
  } else if (order != CMA_END) {
    auto it = std::find(c.columns.begin(), c.columns.end(), fi.pFieldInfoOrder);
    if (it == c.columns.end()) return MRFROMLONG(0);
    at = static_cast<size_t>(it - c.columns.begin()) + 1;
  }
  std::vector<FIELDINFO *> chain;
  FIELDINFO *f = static_cast<FIELDINFO *>(PVOIDFROMMP(mp1));
  for (ULONG i = 0; i < fi.cFieldInfoInsert; ++i) {
    if (!c.fields.count(f) || IsColumn(c, f) ||
        std::find(chain.begin(), chain.end(), f) != chain.end())
      return MRFROMLONG(0);
    chain.push_back(f);
    f = f->pNextFieldInfo;
  }
  c.columns.insert(c.columns.begin() + static_cast<long>(at), chain.begin(), chain.end());
  Changed(hwnd, c);
  return MRFROMLONG(c.columns.size());
}

MRESULT QueryDetailFieldInfo(Container &c, MPARAM mp1, MPARAM mp2) {
  if (c.columns.empty()) return MRFROMLONG(0);
  USHORT cmd = SHORT1FROMMP(mp2);
  if (cmd == CMA_FIRST) return MRFROMP(c.columns.front());
  if (cmd == CMA_LAST) return MRFROMP(c.columns.back());
  auto it = std::find(c.columns.begin(), c.columns.end(), PVOIDFROMMP(mp1));
  if (it == c.columns.end()) return MRFROMLONG(0);
  if (cmd == CMA_NEXT) return MRFROMP(it + 1 == c.columns.end() ? nullptr : *(it + 1));
  if (cmd == CMA_PREV) return MRFROMP(it == c.columns.begin() ? nullptr : *(it - 1));
  return MRFROMLONG(0);
}

MRESULT RemoveDetailFieldInfo(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  USHORT count = SHORT1FROMMP(mp2), flags = SHORT2FROMMP(mp2);
  std::vector<FIELDINFO *> list(count);
  if (count == 0)
    list = c.columns;
  else if (!ctl::ReadBytes(list.data(), PVOIDFROMMP(mp1), count * sizeof(FIELDINFO *)))
    return MRFROMLONG(kMinusOne);
  for (FIELDINFO *f : list)
    if (!IsColumn(c, f)) return MRFROMLONG(kMinusOne);
  for (FIELDINFO *f : list) {
    c.columns.erase(std::find(c.columns.begin(), c.columns.end(), f));
    if (flags & CMA_FREE) {
      c.fields.erase(f);
      c.pool.Free(f, sizeof(FIELDINFO));
    }
  }
  Changed(hwnd, c);
  return MRFROMLONG(c.columns.size());
}

MRESULT FreeDetailFieldInfo(Container &c, MPARAM mp1, MPARAM mp2) {
  ULONG count = LONGFROMMP(mp2);
  std::vector<FIELDINFO *> list(count);
  if (count == 0 || count > 1024 ||
      !ctl::ReadBytes(list.data(), PVOIDFROMMP(mp1), count * sizeof(FIELDINFO *)))
    return MRFROMLONG(FALSE);
  for (FIELDINFO *f : list)
    if (!c.fields.count(f) || IsColumn(c, f)) return MRFROMLONG(FALSE);
  for (FIELDINFO *f : list) {
    if (!c.fields.erase(f)) continue;
    c.pool.Free(f, sizeof(FIELDINFO));
  }
  return MRFROMLONG(TRUE);
}

// ---- Notifications from the user (the input system delivers these messages) ----

MRESULT Enter(HWND hwnd, Node *n, bool key) {
  NOTIFYRECORDENTER ne{hwnd, key ? static_cast<ULONG>(TRUE) : static_cast<ULONG>(FALSE),
                       n ? n->rec : nullptr};
  ctl::NotifyOwner(hwnd, CN_ENTER, MPFROMP(&ne));
  return MRFROMLONG(TRUE);
}

void Emphasize(HWND hwnd, Container &c, Node *n, ULONG attrs, bool on) {
  SetRecordEmphasis(hwnd, c, MPFROMP(n->rec), MPFROM2SHORT(on ? TRUE : FALSE, attrs));
}

// Gives every record the selection keep(record) says, changing only those that differ. What
// each record should have is settled first; each change is told to the owner, who may take
// records away meanwhile, so each record is found again before it is changed.
template <class F>
void SelectWhere(HWND hwnd, Container &c, F keep) {
  std::vector<std::pair<Held, bool>> todo;
  for (Node *m = FirstInOrder(c); m; m = NextInOrder(c, m)) {
    bool want = keep(m), has = (m->rec->flRecordAttr & CRA_SELECTED) != 0;
    if (want != has) todo.emplace_back(Hold(m), want);
  }
  for (auto &[held, want] : todo) {
    Node *m = Again(c, held);
    if (m && ((m->rec->flRecordAttr & CRA_SELECTED) != 0) != want)
      Emphasize(hwnd, c, m, CRA_SELECTED, want);
  }
}

// The records from a to b (either first) in item order.
std::unordered_set<Node *> Run(Container &c, Node *a, Node *b) {
  std::unordered_set<Node *> run;
  bool in = false;
  for (Node *m = FirstInOrder(c); m; m = NextInOrder(c, m)) {
    bool edge = m == a || m == b;
    if (!in && !edge) continue;
    run.insert(m);
    if (in && edge) break;
    in = true;
    if (a == b) break;
  }
  return run;
}

// How the user chose a record: with Ctrl or Shift held, by a click or by a key.
struct How {
  bool ctrl = false, shift = false, byKey = false;
};

// The user chose record n (click or key): it becomes the cursored record and is selected as
// the selection style says. Single selection: n alone. Multiple: a click toggles n, a key only
// moves the cursor. Extended: n alone; with Ctrl a click toggles n and a key only moves the
// cursor; with Shift the run from the anchor to n (with Ctrl too: added to the selection).
// A choice without Shift makes n the anchor; without one (none made yet, or its record gone)
// the run starts at the record that had the cursor (the program may have put it there).
// When the owner takes n away while it hears of the cursor, nothing more is chosen.
void Choose(HWND hwnd, Container &c, Node *n, How how) {
  ULONG style = ctl::StyleOf(hwnd);
  bool extended = style & CCS_EXTENDSEL;
  bool multiple = (style & CCS_MULTIPLESEL) && !extended;
  if (extended && how.shift && !c.anchor) c.anchor = c.cursored ? c.cursored : n;
  Held held = Hold(n);
  Emphasize(hwnd, c, n, CRA_CURSORED, true);
  n = Again(c, held);
  if (!n) return;
  if (extended && how.shift) {
    std::unordered_set<Node *> run = Run(c, c.anchor ? c.anchor : n, n);
    SelectWhere(hwnd, c, [&](Node *m) {
      return run.count(m) || (how.ctrl && (m->rec->flRecordAttr & CRA_SELECTED));
    });
    return;
  }
  c.anchor = n;
  if (multiple || (extended && how.ctrl)) {
    if (!how.byKey) Emphasize(hwnd, c, n, CRA_SELECTED, !(n->rec->flRecordAttr & CRA_SELECTED));
    return;
  }
  if (extended)  // a plain choice selects the record alone
    SelectWhere(hwnd, c, [&](Node *m) { return m == n; });
  else if (!(n->rec->flRecordAttr & CRA_SELECTED))
    Emphasize(hwnd, c, n, CRA_SELECTED, true);
}

// Scrolls the record's place into the viewport, as CM_SCROLLWINDOW does (CN_SCROLL included).
void ScrollIntoView(HWND hwnd, Container &c, Node *n) {
  LONG dx, dy;
  cnr::DistanceIntoView(hwnd, c, *n, dx, dy);
  if (dx) ScrollWindow(hwnd, c, MPFROMLONG(CMA_HORIZONTAL), MPFROMLONG(dx));
  if (dy) ScrollWindow(hwnd, c, MPFROMLONG(CMA_VERTICAL), MPFROMLONG(dy));
}

// The first and last shown records in item order.
Node *FirstShown(HWND hwnd, Container &c, bool last) {
  cnr::Arrange(hwnd, c);
  Node *found = nullptr;
  for (Node *m = FirstInOrder(c); m; m = NextInOrder(c, m))
    if (m->shown) {
      found = m;
      if (!last) break;
    }
  return found;
}

// The keys of the container: the arrows move the cursor to the nearest record that way on the
// screen (Neighbour), Page Up and Page Down a viewport's height, Home and End to the first and
// last record; the record reached is chosen as a click chooses it (Shift and Ctrl as with a
// click), and scrolled into view. From no cursored record every one of them goes to the first
// record (End: the last). Space toggles the cursored record's selection (multiple and extended selection);
// Enter gives CN_ENTER. They are the container's even when they move nothing (no records, the
// edge reached); other keys go on to the owner.
MRESULT Char(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
  if (!(flags & KC_VIRTUALKEY) || (flags & (KC_KEYUP | KC_ALT)))
    return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  if (vk == VK_ENTER || vk == VK_NEWLINE) return Enter(hwnd, c.cursored, true);
  cnr::Arrange(hwnd, c);
  Node *from = c.cursored && c.cursored->shown ? c.cursored : nullptr;
  Node *to = nullptr;
  switch (vk) {
    case VK_LEFT: to = cnr::Neighbour(hwnd, c, from, cnr::Dir::Left, false); break;
    case VK_RIGHT: to = cnr::Neighbour(hwnd, c, from, cnr::Dir::Right, false); break;
    case VK_UP: to = cnr::Neighbour(hwnd, c, from, cnr::Dir::Up, false); break;
    case VK_DOWN: to = cnr::Neighbour(hwnd, c, from, cnr::Dir::Down, false); break;
    case VK_PAGEUP: to = cnr::Neighbour(hwnd, c, from, cnr::Dir::Up, true); break;
    case VK_PAGEDOWN: to = cnr::Neighbour(hwnd, c, from, cnr::Dir::Down, true); break;
    case VK_HOME:
    case VK_END: to = FirstShown(hwnd, c, vk == VK_END); break;
    case VK_SPACE:
      if (c.cursored && (ctl::StyleOf(hwnd) & (CCS_MULTIPLESEL | CCS_EXTENDSEL)))
        Emphasize(hwnd, c, c.cursored, CRA_SELECTED,
                  !(c.cursored->rec->flRecordAttr & CRA_SELECTED));
      return MRFROMLONG(TRUE);
    default: return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
  }
  if (!from && vk != VK_HOME && vk != VK_END) to = FirstShown(hwnd, c, false);
  if (to) {
    Held held = Hold(to);
    Choose(hwnd, c, to, How{(flags & KC_CTRL) != 0, (flags & KC_SHIFT) != 0, true});
    if ((to = Again(c, held))) ScrollIntoView(hwnd, c, to);  // unless the owner took it away
  }
  return MRFROMLONG(TRUE);
}

// A press of button 1: on a record, it is chosen (Ctrl and Shift from the key flags in mp2);
// on empty space an extended selection is cleared, the others keep theirs.
MRESULT Press(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  if (WinQueryFocus(HWND_DESKTOP) != hwnd) WinSetFocus(HWND_DESKTOP, hwnd);
  USHORT kc = SHORT2FROMMP(mp2);
  if (Node *n = cnr::RecordAt(hwnd, c, ctl::PointOf(mp1)))
    Choose(hwnd, c, n, How{(kc & KC_CTRL) != 0, (kc & KC_SHIFT) != 0, false});
  else if ((ctl::StyleOf(hwnd) & CCS_EXTENDSEL) && !(kc & (KC_CTRL | KC_SHIFT)))
    SelectWhere(hwnd, c, [](Node *) { return false; });
  return MRFROMLONG(TRUE);
}

MRESULT ContextMenu(HWND hwnd, Container &c, MPARAM mp1, MPARAM mp2) {
  // From the keyboard (mp2 TRUE) the menu is for the cursored record, else the one under the
  // pointer.
  Node *n = SHORT2FROMMP(mp2) ? c.cursored : cnr::RecordAt(hwnd, c, ctl::PointOf(mp1));
  ctl::NotifyOwner(hwnd, CN_CONTEXTMENU, MPFROMP(n ? n->rec : nullptr));
  return MRFROMLONG(TRUE);
}

MRESULT EXPENTRY ContainerWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto s = ctl::Record<Container>(hwnd, msg);
  if (!s) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  Container &c = *s;
  switch (msg) {
    case WM_CREATE:
      c.info.cb = sizeof(CNRINFO);
      c.info.flWindowAttr = CV_ICON;
      return MRFROMLONG(FALSE);
    case WM_SIZE: Changed(hwnd, c); return MRFROMLONG(0);
    case CM_ALLOCRECORD: return AllocRecord(c, mp1, mp2);
    case CM_INSERTRECORD: return InsertRecord(hwnd, c, mp1, mp2);
    case CM_REMOVERECORD: return RemoveRecord(hwnd, c, mp1, mp2);
    case CM_FREERECORD: return FreeRecord(c, mp1, mp2);
    case CM_QUERYCNRINFO: return QueryCnrInfo(c, mp1, mp2);
    case CM_SETCNRINFO: return SetCnrInfo(hwnd, c, mp1, mp2);
    case CM_QUERYRECORD: return QueryRecord(c, mp1, mp2);
    case CM_QUERYRECORDEMPHASIS: return QueryRecordEmphasis(c, mp1, mp2);
    case CM_SEARCHSTRING: return SearchString(c, mp1, mp2);
    case CM_SETRECORDEMPHASIS: return SetRecordEmphasis(hwnd, c, mp1, mp2);
    case CM_QUERYRECORDRECT: return QueryRecordRect(hwnd, c, mp1, mp2);
    case CM_SCROLLWINDOW: return ScrollWindow(hwnd, c, mp1, mp2);
    case CM_QUERYVIEWPORTRECT: return QueryViewportRect(hwnd, c, mp1, mp2);
    case CM_ARRANGE: Changed(hwnd, c); return MRFROMLONG(TRUE);
    case CM_INVALIDATERECORD: return InvalidateRecord(hwnd, c, mp1, mp2);
    case CM_EXPANDTREE: return ExpandTree(hwnd, c, mp1, true);
    case CM_COLLAPSETREE: return ExpandTree(hwnd, c, mp1, false);
    case CM_ALLOCDETAILFIELDINFO: return AllocDetailFieldInfo(c, mp1);
    case CM_INSERTDETAILFIELDINFO: return InsertDetailFieldInfo(hwnd, c, mp1, mp2);
    case CM_QUERYDETAILFIELDINFO: return QueryDetailFieldInfo(c, mp1, mp2);
    case CM_REMOVEDETAILFIELDINFO: return RemoveDetailFieldInfo(hwnd, c, mp1, mp2);
    case CM_FREEDETAILFIELDINFO: return FreeDetailFieldInfo(c, mp1, mp2);
    case WM_CHAR: return Char(hwnd, c, mp1, mp2);
    case WM_BUTTON1DOWN: return Press(hwnd, c, mp1, mp2);
    case WM_BUTTON1DBLCLK: return Enter(hwnd, cnr::RecordAt(hwnd, c, ctl::PointOf(mp1)), false);
    case WM_CONTEXTMENU: return ContextMenu(hwnd, c, mp1, mp2);
    case WM_QUERYDLGCODE: return MRFROMLONG(0);
    case WM_PAINT: cnr::PaintContainer(hwnd, c); return MRFROMLONG(0);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

PLAT_SYSTEM_CLASS(container, WC_CONTAINER, ContainerWndProc, CS_PARENTCLIP | CS_SYNCPAINT,
                  ctl::kStateWords);
