// paint.cpp: update regions, visible regions, WM_PAINT and the exposure of uncovered areas
// (see paint.h), and the painting calls of windows: WinBeginPaint / WinEndPaint, WinGetPS /
// WinGetClipPS / WinReleasePS, WinInvalidateRect / WinInvalidateRegion / WinValidateRect,
// WinUpdateWindow and WinQueryUpdateRect.

#include "paint.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "client.h"
#include "gpi.h"

namespace plat {

namespace {

using gpi::Region;

std::mutex g_mu;
std::map<HWND, Region> g_update;  // window coordinates, windows of this program

struct Place {
  HWND hwnd;
  RECTL screen;  // the window's rectangle on the screen
  ULONG style;
  uint32_t hmq;
};

// The rectangle of r on the screen (its parents' positions added). Call inside SeqRead.
bool ScreenRect(const Table *t, const WinRec *r, RECTL &out) {
  LONG x = 0, y = 0;
  int depth = 0;
  for (const WinRec *p = r; p && depth < 128; p = RecOf(t, p->parent), depth++) {
    if (p->hwnd == t->hdr.desktop) break;
    x += p->x;
    y += p->y;
  }
  out = RECTL{x, y, x + r->cx, y + r->cy};
  return true;
}

enum Clip : ULONG { kClipChildren = 1, kClipSiblings = 2, kParentClip = 4 };

// The visible region of hwnd in screen coordinates, or nothing when it is hidden.
Region Visible(HWND hwnd, ULONG clip, LONG &orgX, LONG &orgY) {
  const Table *t = Tab();
  if (!t) return Region();
  return SeqRead(t, [&] {
    const WinRec *r = RecOf(t, hwnd);
    if (!r) return Region();
    RECTL own;
    ScreenRect(t, r, own);
    orgX = own.xLeft;
    orgY = own.yBottom;
    const WinRec *start = r;
    if ((clip & kParentClip) && RecOf(t, r->parent) && r->parent != t->hdr.desktop) {
      start = RecOf(t, r->parent);
      ScreenRect(t, start, own);
    }
    Region vis(own);
    int depth = 0;
    for (const WinRec *w = start; w && depth < 128; depth++) {
      if (!(w->style & WS_VISIBLE)) return Region();
      const WinRec *p = RecOf(t, w->parent);
      if (!p) break;
      RECTL pr;
      if (p->hwnd == t->hdr.desktop)
        pr = RECTL{0, 0, p->cx, p->cy};
      else
        ScreenRect(t, p, pr);
      vis.Intersect(pr);
      // siblings above: top-level windows always clip each other; below, as their style says
      bool sibs = p->hwnd == t->hdr.desktop || (w->style & WS_CLIPSIBLINGS) ||
                  (w == start && (clip & kClipSiblings));
      if (sibs)
        for (const WinRec *s = RecOf(t, w->prev); s; s = RecOf(t, s->prev)) {
          if (!(s->style & WS_VISIBLE)) continue;
          RECTL sr;
          ScreenRect(t, s, sr);
          vis.Subtract(sr);
        }
      if (p->hwnd == t->hdr.desktop) break;
      w = p;
    }
    if (clip & kClipChildren)
      for (const WinRec *c = RecOf(t, r->top); c; c = RecOf(t, c->next)) {
        if (!(c->style & WS_VISIBLE)) continue;
        RECTL cr;
        ScreenRect(t, c, cr);
        vis.Subtract(cr);
      }
    return vis;
  });
}

ULONG ClipOfStyle(HWND hwnd) {
  WinRec r;
  if (!ReadRec(hwnd, r)) return 0;
  ULONG c = 0;
  if (r.style & WS_CLIPCHILDREN) c |= kClipChildren;
  if (r.style & WS_CLIPSIBLINGS) c |= kClipSiblings;
  if (r.style & WS_PARENTCLIP) c |= kParentClip;
  return c;
}

bool Shown(HWND hwnd) { return WinIsWindowVisible(hwnd) != FALSE; }

uint32_t MyQueue() {
  Queue *q = CurQueue();
  return q ? q->hmq : 0;
}

MPARAM PackRect(const RECTL &r) {
  return (MPARAM)(uintptr_t)proto::PackRect(r.xLeft, r.yBottom, r.xRight, r.yTop);
}

RECTL UnpackRect(MPARAM mp) {
  uint64_t v = (uint64_t)(uintptr_t)mp;
  auto g = [&](int k) { return (LONG)(int16_t)(uint16_t)(v >> (16 * k)); };
  return RECTL{g(0), g(1), g(2), g(3)};
}

void UpdateNow(HWND root);

// Adds rgn (window coordinates of hwnd) to hwnd's update region and, with `children` or when
// hwnd does not clip its children, to the children below it. Windows of other queues are told.
void InvalidateTree(HWND hwnd, Region rgn, bool children, bool paintRemote) {
  WinRec r;
  if (!ReadRec(hwnd, r) || !(r.style & WS_VISIBLE)) return;
  rgn.Intersect(RECTL{0, 0, r.cx, r.cy});
  if (rgn.Empty()) return;
  uint32_t mine = MyQueue();
  if (r.hmq && r.hmq != mine) {
    ULONG fl = (children ? kExposeChildren : 0) | (paintRemote ? kExposePaint : 0);
    std::vector<RECTL> rects = rgn.Rects();
    if (rects.size() > 16) rects = {rgn.Box()};
    for (const RECTL &rc : rects) {
      if (mine)
        WinSendMsg(hwnd, kMsgExpose, PackRect(rc), MPFROMLONG(fl));
      else
        WinPostMsg(hwnd, kMsgExpose, PackRect(rc), MPFROMLONG(fl & ~kExposePaint));
    }
    return;
  }
  if (!r.hmq) return;  // the desktop's own windows: nobody paints them
  if (!Shown(hwnd)) return;
  {
    std::lock_guard<std::mutex> g(g_mu);
    g_update[hwnd].Add(rgn);
  }
  if (!children && (r.style & WS_CLIPCHILDREN)) return;
  std::vector<std::pair<HWND, RECTL>> kids;
  const Table *t = Tab();
  SeqRead(t, [&] {
    kids.clear();
    const WinRec *p = RecOf(t, hwnd);
    for (const WinRec *c = p ? RecOf(t, p->top) : nullptr; c; c = RecOf(t, c->next))
      if (c->style & WS_VISIBLE)
        kids.push_back({c->hwnd, RECTL{c->x, c->y, c->x + c->cx, c->y + c->cy}});
    return 0;
  });
  for (auto &[c, cr] : kids) {
    Region sub = rgn;
    sub.Intersect(cr);
    if (sub.Empty()) continue;
    sub.Offset(-cr.xLeft, -cr.yBottom);
    InvalidateTree(c, sub, children, paintRemote);
  }
}

// Is some ancestor of h (below the desktop) still waiting for its paint?
bool AncestorPending(const Table *t, HWND h) {
  WinRec r;
  int depth = 0;
  for (HWND p = ReadRec(h, r) ? r.parent : 0; p && p != t->hdr.desktop && depth < 128; depth++) {
    auto it = g_update.find(p);
    if (it != g_update.end() && !it->second.Empty()) return true;
    WinRec pr;
    if (!ReadRec(p, pr)) break;
    p = pr.parent;
  }
  return false;
}

bool Under(HWND h, HWND root) {
  int depth = 0;
  for (; h && depth < 128; depth++) {
    if (h == root) return true;
    WinRec r;
    if (!ReadRec(h, r)) return false;
    h = r.parent;
  }
  return false;
}

// Paints, now and on this thread, every window at or below root that has an update region.
void UpdateNow(HWND root) {
  for (int guard = 0; guard < 4096; guard++) {
    HWND next = 0;
    if (!NextPaint(MyQueue(), root, next)) return;
    CallProc(next, WM_PAINT, MPVOID, MPVOID);
    Validated(next);
  }
}

BOOL Fail(ERRORID e) {
  SetError(e);
  return FALSE;
}

}  // namespace

Region ShownArea(HWND hwnd) {
  const Table *t = Tab();
  if (!t || !Shown(hwnd)) return Region();
  HWND h = RealHwnd(hwnd);
  return SeqRead(t, [&] {
    const WinRec *r = RecOf(t, h);
    if (!r) return Region();
    RECTL rc;
    ScreenRect(t, r, rc);
    Region g(rc);
    int depth = 0;
    for (const WinRec *p = RecOf(t, r->parent); p && p->hwnd != t->hdr.desktop && depth < 128;
         p = RecOf(t, p->parent), depth++) {
      RECTL pr;
      ScreenRect(t, p, pr);
      g.Intersect(pr);
    }
    g.Intersect(RECTL{0, 0, t->hdr.screenCx, t->hdr.screenCy});
    return g;
  });
}

namespace {

// The top-level windows shown, topmost first, down to (not including) `stop` when given.
std::vector<std::pair<HWND, RECTL>> Tops(const Table *t, HWND stop, HWND &desktop) {
  std::vector<std::pair<HWND, RECTL>> tops;
  SeqRead(t, [&] {
    tops.clear();
    desktop = t->hdr.desktop;
    const WinRec *d = RecOf(t, desktop);
    for (const WinRec *c = d ? RecOf(t, d->top) : nullptr; c && c->hwnd != stop;
         c = RecOf(t, c->next))
      if (c->style & WS_VISIBLE)
        tops.push_back({c->hwnd, RECTL{c->x, c->y, c->x + c->cx, c->y + c->cy}});
    return 0;
  });
  return tops;
}

// The top-level window that h is in.
HWND TopOf(const Table *t, HWND h) {
  for (int depth = 0; depth < 128; depth++) {
    WinRec r;
    if (!ReadRec(h, r) || r.parent == t->hdr.desktop || !r.parent) return h;
    h = r.parent;
  }
  return h;
}

// After a paint during which the window tree changed: a window that came up above the painter
// meanwhile may have been painted over with a visible region older than itself; the windows
// above get their part of what was painted.
void RepaintAbove(HWND painter, const Region &painted) {
  const Table *t = Tab();
  if (!t || painted.Empty()) return;
  HWND desktop = 0;
  Region left = painted;
  for (auto &[h, rc] : Tops(t, TopOf(t, painter), desktop)) {
    Region part = left;
    part.Intersect(rc);
    if (part.Empty()) continue;
    left.Subtract(rc);
    part.Offset(-rc.xLeft, -rc.yBottom);
    InvalidateTree(h, part, true, false);
  }
}

uint32_t TreeSeq() {
  const Table *t = Tab();
  return t ? t->hdr.seq.load(std::memory_order_acquire) : 0;
}

}  // namespace

void Expose(const Region &screen) {
  const Table *t = Tab();
  if (!t || screen.Empty()) return;
  HWND desktop = 0;
  std::vector<std::pair<HWND, RECTL>> tops = Tops(t, 0, desktop);
  Region left = screen;
  for (auto &[h, rc] : tops) {
    Region part = left;
    part.Intersect(rc);
    if (part.Empty()) continue;
    left.Subtract(rc);
    part.Offset(-rc.xLeft, -rc.yBottom);
    InvalidateTree(h, part, true, true);
    if (left.Empty()) return;
  }
  InvalidateTree(desktop, left, false, true);
}

ExposeScope::ExposeScope(HWND h) : hwnd(RealHwnd(h)), before(ShownArea(h)) {}

ExposeScope::~ExposeScope() {
  if (!hwnd) return;
  Region all = before;
  all.Add(ShownArea(hwnd));
  Expose(all);
}

bool HandlePaintMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != kMsgExpose) return false;
  ULONG fl = LONGFROMMP(mp2);
  RECTL rc = UnpackRect(mp1);
  if (fl & kExposeScreen) {  // from the daemon: a program ended with windows shown
    Expose(Region(rc));
    return true;
  }
  InvalidateTree(hwnd, Region(rc), (fl & kExposeChildren) != 0, false);
  if (fl & kExposePaint) UpdateNow(hwnd);
  return true;
}

bool NextPaint(uint32_t hmq, HWND filter, HWND &out) {
  const Table *t = Tab();
  if (!t || !hmq) return false;
  std::lock_guard<std::mutex> g(g_mu);
  for (auto it = g_update.begin(); it != g_update.end();) {
    WinRec r;
    if (!ReadRec(it->first, r)) {
      it = g_update.erase(it);
      continue;
    }
    if (it->second.Empty() || r.hmq != hmq || (filter && !Under(it->first, filter)) ||
        !Shown(it->first) || AncestorPending(t, it->first)) {
      ++it;
      continue;
    }
    out = it->first;
    return true;
  }
  return false;
}

bool HasPaint(uint32_t hmq) {
  HWND h;
  return NextPaint(hmq, 0, h);
}

void Validated(HWND hwnd) {
  std::lock_guard<std::mutex> g(g_mu);
  g_update.erase(hwnd);
}

void ForgetUpdate(HWND hwnd) { Validated(hwnd); }

}  // namespace plat

using namespace plat;
using gpi::Region;

extern "C" {

HPS APIENTRY WinBeginPaint(HWND hwnd, HPS hps, PRECTL prcl) {
  hwnd = RealHwnd(hwnd);
  WinRec r;
  if (!ReadRec(hwnd, r)) {
    if (prcl) *prcl = RECTL{0, 0, 0, 0};
    Fail(PMERR_INVALID_HWND);
    return 0;
  }
  Region upd;
  {
    std::lock_guard<std::mutex> g(g_mu);
    auto it = g_update.find(hwnd);
    if (it != g_update.end()) {
      upd = it->second;
      g_update.erase(it);
    }
  }
  upd.Intersect(RECTL{0, 0, r.cx, r.cy});
  LONG ox = 0, oy = 0;
  uint32_t seq = TreeSeq();
  Region vis = Visible(hwnd, ClipOfStyle(hwnd) & ~kParentClip, ox, oy);
  Region clip = upd;
  clip.Offset(ox, oy);
  clip.Intersect(vis);
  if (prcl) *prcl = upd.Box();
  if (hps) {
    gpi::PS *ps = gpi::FindPS(hps);
    if (!ps || !ps->hwnd) {
      Fail(PMERR_INV_HPS);
      return 0;
    }
    ps->hwnd = hwnd;
    ps->orgX = ox;
    ps->orgY = oy;
    ps->vis = clip;
    ps->treeSeq = seq;
    return hps;
  }
  HPS h = gpi::NewWindowPS(hwnd, ox, oy, clip);
  if (gpi::PS *ps = gpi::FindPS(h)) {
    ps->paint = true;
    ps->treeSeq = seq;
  }
  ApplyWindowFont(hwnd, h);
  return h;
}

BOOL APIENTRY WinEndPaint(HPS hps) {
  gpi::PS *ps = gpi::FindPS(hps);
  if (!ps) return FALSE;
  HWND hwnd = ps->hwnd;
  bool changed = hwnd && ps->treeSeq != TreeSeq();
  Region painted = ps->vis;
  if (ps->paint) gpi::FreePS(hps);
  if (changed) RepaintAbove(hwnd, painted);
  return TRUE;
}

HPS APIENTRY WinGetClipPS(HWND hwnd, HWND, ULONG fl) {
  hwnd = RealHwnd(hwnd);
  if (!WinIsWindow(0, hwnd)) {
    Fail(PMERR_INVALID_HWND);
    return 0;
  }
  ULONG clip = 0;
  if (fl & PSF_CLIPCHILDREN) clip |= kClipChildren;
  if (fl & PSF_CLIPSIBLINGS) clip |= kClipSiblings;
  if (fl & PSF_PARENTCLIP) clip |= kParentClip;
  LONG ox = 0, oy = 0;
  Region vis = Visible(hwnd, clip, ox, oy);
  HPS h = gpi::NewWindowPS(hwnd, ox, oy, vis);
  ApplyWindowFont(hwnd, h);
  return h;
}

HPS APIENTRY WinGetPS(HWND hwnd) {
  hwnd = RealHwnd(hwnd);
  if (!WinIsWindow(0, hwnd)) {
    Fail(PMERR_INVALID_HWND);
    return 0;
  }
  LONG ox = 0, oy = 0;
  Region vis = Visible(hwnd, ClipOfStyle(hwnd), ox, oy);
  HPS h = gpi::NewWindowPS(hwnd, ox, oy, vis);
  ApplyWindowFont(hwnd, h);
  return h;
}

BOOL APIENTRY WinReleasePS(HPS hps) {
  gpi::PS *ps = gpi::FindPS(hps);
  if (!ps || !ps->hwnd) return Fail(PMERR_INV_HPS);
  gpi::FreePS(hps);
  return TRUE;
}

BOOL APIENTRY WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
  HWND h = RealHwnd(hwnd);
  WinRec r;
  if (!ReadRec(h, r)) return Fail(PMERR_INVALID_HWND);
  const Table *t = Tab();
  if (h == t->hdr.desktop) {  // the whole screen, or a part of it, repainted
    RECTL all{0, 0, r.cx, r.cy};
    Region s(prcl ? *prcl : all);
    if (fIncludeChildren)
      Expose(s);
    else
      InvalidateTree(h, s, false, true);
    return TRUE;
  }
  InvalidateTree(h, Region(prcl ? *prcl : RECTL{0, 0, r.cx, r.cy}), fIncludeChildren != FALSE,
                 false);
  return TRUE;
}

BOOL APIENTRY WinInvalidateRegion(HWND hwnd, HRGN hrgn, BOOL fIncludeChildren) {
  if (!hrgn) return WinInvalidateRect(hwnd, nullptr, fIncludeChildren);
  Region *rgn = gpi::FindRegion(hrgn);
  HWND h = RealHwnd(hwnd);
  if (!rgn) return FALSE;
  if (!WinIsWindow(0, h)) return Fail(PMERR_INVALID_HWND);
  InvalidateTree(h, *rgn, fIncludeChildren != FALSE, false);
  return TRUE;
}

BOOL APIENTRY WinValidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
  HWND h = RealHwnd(hwnd);
  WinRec r;
  if (!ReadRec(h, r)) return Fail(PMERR_INVALID_HWND);
  std::vector<HWND> todo{h};
  RECTL rc = prcl ? *prcl : RECTL{0, 0, r.cx, r.cy};
  std::lock_guard<std::mutex> g(g_mu);
  auto it = g_update.find(h);
  if (it != g_update.end()) {
    it->second.Subtract(rc);
    if (it->second.Empty()) g_update.erase(it);
  }
  if (fIncludeChildren)
    for (auto &[w, rg] : g_update)
      if (w != h && Under(w, h)) {
        RECTL mapped = rc;
        WinMapWindowPoints(h, w, reinterpret_cast<PPOINTL>(&mapped), 2);
        rg.Subtract(mapped);
      }
  return TRUE;
}

BOOL APIENTRY WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  HWND h = RealHwnd(hwnd);
  if (!WinIsWindow(0, h)) return Fail(PMERR_INVALID_HWND);
  std::lock_guard<std::mutex> g(g_mu);
  auto it = g_update.find(h);
  RECTL box = it == g_update.end() ? RECTL{0, 0, 0, 0} : it->second.Box();
  if (prcl) *prcl = box;
  return !gpi::EmptyRect(box);
}

BOOL APIENTRY WinUpdateWindow(HWND hwnd) {
  HWND h = RealHwnd(hwnd);
  WinRec r;
  if (!ReadRec(h, r)) return Fail(PMERR_INVALID_HWND);
  uint32_t mine = MyQueue();
  if (r.hmq && r.hmq != mine) {
    if (mine) WinSendMsg(h, kMsgExpose, PackRect(RECTL{0, 0, 0, 0}), MPFROMLONG(kExposePaint));
    return TRUE;
  }
  UpdateNow(h);
  return TRUE;
}

}  // extern "C"
