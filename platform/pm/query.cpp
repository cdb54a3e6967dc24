// query.cpp: the calls that only read the desktop: window relations, attributes, texts, class
// names, positions, window words, the enumeration of children, activation, focus, the pointer
// and the system values. Each is a consistent read of the shared window table (no round trip),
// except a text longer than the table holds, which the daemon gives whole.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "client.h"

using namespace plat;

namespace {

// Copies out of h's record under the table's seqlock; false when h is no window.
template <class F>
bool WithRec(HWND h, F f) {
  const Table *t = Tab();
  if (!t) return false;
  h = RealHwnd(h);
  return SeqRead(t, [&] {
    const WinRec *r = RecOf(t, h);
    if (!r) return false;
    f(*r);
    return true;
  });
}

BOOL Bad() {
  SetError(PMERR_INVALID_HWND);
  return FALSE;
}

}  // namespace

extern "C" {

HWND APIENTRY WinQueryDesktopWindow(HAB, HDC) {
  const Table *t = Tab();
  return t ? t->hdr.desktop : NULLHANDLE;
}

HWND APIENTRY WinQueryObjectWindow(HWND) {
  const Table *t = Tab();
  return t ? t->hdr.object : NULLHANDLE;
}

BOOL APIENTRY WinIsWindow(HAB, HWND hwnd) {
  return WithRec(hwnd, [](const WinRec &) {}) ? TRUE : FALSE;
}

HWND APIENTRY WinQueryWindow(HWND hwnd, LONG cmd) {
  const Table *t = Tab();
  if (!t) return NULLHANDLE;
  hwnd = RealHwnd(hwnd);
  HWND out = 0;
  bool ok = SeqRead(t, [&] {
    const WinRec *r = RecOf(t, hwnd);
    if (!r) return false;
    switch (cmd) {
      case QW_NEXT: out = r->next; break;
      case QW_PREV: out = r->prev; break;
      case QW_TOP: out = r->top; break;
      case QW_BOTTOM: out = r->bottom; break;
      case QW_OWNER: out = r->owner; break;
      case QW_PARENT: out = r->parent; break;
      case QW_FRAMEOWNER: out = r->owner; break;
      case QW_NEXTTOP:
      case QW_PREVTOP: {
        // the top-level window above or below this one's top-level window
        HWND top = hwnd;
        for (int d = 0; d < 64; d++) {
          const WinRec *x = RecOf(t, top);
          if (!x || x->parent == t->hdr.desktop || !x->parent) break;
          top = x->parent;
        }
        const WinRec *x = RecOf(t, top);
        out = x ? (cmd == QW_NEXTTOP ? x->next : x->prev) : 0;
        break;
      }
      default: out = 0; break;
    }
    return true;
  });
  if (!ok) SetError(PMERR_INVALID_HWND);
  return out;
}

BOOL APIENTRY WinIsWindowVisible(HWND hwnd) {
  const Table *t = Tab();
  if (!t) return FALSE;
  hwnd = RealHwnd(hwnd);
  return SeqRead(t, [&] {
    int depth = 0;
    for (HWND h = hwnd; h && depth < 128; depth++) {
      const WinRec *r = RecOf(t, h);
      if (!r || !(r->style & WS_VISIBLE)) return FALSE;
      h = r->parent;
    }
    return TRUE;
  });
}

BOOL APIENTRY WinIsWindowEnabled(HWND hwnd) {
  BOOL en = FALSE;
  if (!WithRec(hwnd, [&](const WinRec &r) { en = (r.style & WS_DISABLED) ? FALSE : TRUE; }))
    return Bad();
  return en;
}

BOOL APIENTRY WinIsChild(HWND hwnd, HWND parent) {
  const Table *t = Tab();
  if (!t) return FALSE;
  hwnd = RealHwnd(hwnd);
  parent = RealHwnd(parent);
  return SeqRead(t, [&] {
    int depth = 0;
    for (HWND h = hwnd; h && depth < 128; depth++) {
      if (h == parent) return TRUE;
      const WinRec *r = RecOf(t, h);
      if (!r) return FALSE;
      h = r->parent;
    }
    return FALSE;
  });
}

HWND APIENTRY WinWindowFromID(HWND parent, ULONG id) {
  const Table *t = Tab();
  if (!t) return NULLHANDLE;
  parent = RealHwnd(parent);
  return SeqRead(t, [&] {
    const WinRec *p = RecOf(t, parent);
    if (!p) return (HWND)0;
    uint32_t n = 0;
    for (HWND c = p->top; c && n < kMaxWindows; n++) {
      const WinRec *r = RecOf(t, c);
      if (!r) break;
      if (r->id == (id & 0xFFFF)) return c;
      c = r->next;
    }
    return (HWND)0;
  });
}

BOOL APIENTRY WinQueryWindowProcess(HWND hwnd, PPID ppid, PTID ptid) {
  PID pid = 0;
  TID tid = 0;
  if (!WithRec(hwnd, [&](const WinRec &r) {
        pid = r.pid;
        tid = r.tid;
      }))
    return Bad();
  if (ppid) *ppid = pid;
  if (ptid) *ptid = tid;
  return TRUE;
}

LONG APIENTRY WinQueryWindowTextLength(HWND hwnd) {
  LONG n = 0;
  if (!WithRec(hwnd, [&](const WinRec &r) { n = (LONG)r.textLen; })) {
    Bad();
    return 0;
  }
  return n;
}

LONG APIENTRY WinQueryWindowText(HWND hwnd, LONG cch, PCHAR buf) {
  if (!buf || cch <= 0) return 0;
  buf[0] = 0;
  uint32_t len = 0;
  LONG copied = 0;
  if (!WithRec(hwnd, [&](const WinRec &r) {
        len = r.textLen;
        LONG inl = (LONG)std::min<uint32_t>(r.textLen, kTextInline - 1);
        copied = std::min(inl, cch - 1);
        memcpy(buf, r.text, (size_t)copied);
        buf[copied] = 0;
      })) {
    Bad();
    return 0;
  }
  if (len >= kTextInline && cch - 1 > copied) {
    // the rest is held by the daemon
    proto::HwndReq rq{{proto::GET_TEXT, sizeof rq}, RealHwnd(hwnd), 0};
    std::vector<char> rep(proto::kMaxPacket);
    ssize_t n = Request(&rq, sizeof rq, rep.data(), rep.size());
    if (n >= (ssize_t)sizeof(proto::Reply) && !reinterpret_cast<proto::Reply *>(rep.data())->err) {
      size_t tl = (size_t)n - sizeof(proto::Reply);
      copied = (LONG)std::min<size_t>(tl, (size_t)cch - 1);
      memcpy(buf, rep.data() + sizeof(proto::Reply), (size_t)copied);
      buf[copied] = 0;
    }
  }
  return copied;
}

LONG APIENTRY WinQueryClassName(HWND hwnd, LONG cch, PCHAR buf) {
  if (!buf || cch <= 0) return 0;
  buf[0] = 0;
  LONG n = 0;
  if (!WithRec(hwnd, [&](const WinRec &r) {
        n = (LONG)std::min<size_t>(strnlen(r.cls, kClassMax), (size_t)cch - 1);
        memcpy(buf, r.cls, (size_t)n);
        buf[n] = 0;
      })) {
    Bad();
    return 0;
  }
  return n;
}

BOOL APIENTRY WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  if (!pswp) return FALSE;
  HWND real = RealHwnd(hwnd);
  if (!WithRec(hwnd, [&](const WinRec &r) {
        pswp->fl = r.state;
        pswp->x = r.x;
        pswp->y = r.y;
        pswp->cx = r.cx;
        pswp->cy = r.cy;
        pswp->hwndInsertBehind = r.prev ? r.prev : HWND_TOP;
        pswp->hwnd = real;
        pswp->ulReserved1 = pswp->ulReserved2 = 0;
      }))
    return Bad();
  return TRUE;
}

BOOL APIENTRY WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
  if (!prcl) return FALSE;
  if (!WithRec(hwnd, [&](const WinRec &r) {
        prcl->xLeft = 0;
        prcl->yBottom = 0;
        prcl->xRight = r.cx;
        prcl->yTop = r.cy;
      }))
    return Bad();
  return TRUE;
}

static bool ReadWords(HWND hwnd, LONG index, size_t size, void *out) {
  bool ok = false;
  if (!WithRec(hwnd, [&](const WinRec &r) {
        size_t limit = std::min<size_t>(std::max<uint32_t>(r.cbWords, 8), kWordsMax);
        ok = index >= 0 && (size_t)index + size <= limit;
        if (ok) memcpy(out, r.words + index, size);
      })) {
    Bad();
    return false;
  }
  if (!ok) SetError(PMERR_PARAMETER_OUT_OF_RANGE);
  return ok;
}

ULONG APIENTRY WinQueryWindowULong(HWND hwnd, LONG index) {
  ULONG v = 0;
  if (index == QWL_STYLE || index == QWL_HMQ || index == QWL_HWNDFOCUSSAVE) {
    if (!WithRec(hwnd, [&](const WinRec &r) {
          v = index == QWL_STYLE ? r.style : index == QWL_HMQ ? r.hmq : r.focusSave;
        }))
      Bad();
    return v;
  }
  ReadWords(hwnd, index, 4, &v);
  return v;
}

USHORT APIENTRY WinQueryWindowUShort(HWND hwnd, LONG index) {
  USHORT v = 0;
  if (index == QWS_ID) {
    if (!WithRec(hwnd, [&](const WinRec &r) { v = (USHORT)r.id; })) Bad();
    return v;
  }
  ReadWords(hwnd, index, 2, &v);
  return v;
}

PVOID APIENTRY WinQueryWindowPtr(HWND hwnd, LONG index) {
  if (index == QWP_PFNWP) {
    Process &p = Proc();
    std::shared_lock<std::shared_mutex> g(p.winMu);
    auto it = p.procs.find(RealHwnd(hwnd));
    return it == p.procs.end() ? nullptr : (PVOID)it->second;
  }
  uint64_t v = 0;
  ReadWords(hwnd, index, 8, &v);
  return (PVOID)(uintptr_t)v;
}

// The enumeration takes a snapshot of the children at its start, as PM does.
HENUM APIENTRY WinBeginEnumWindows(HWND hwnd) {
  const Table *t = Tab();
  if (!t) return 0;
  hwnd = RealHwnd(hwnd);
  std::vector<HWND> kids;
  bool ok = SeqRead(t, [&] {
    kids.clear();
    const WinRec *p = RecOf(t, hwnd);
    if (!p) return false;
    for (HWND c = p->top; c && kids.size() < kMaxWindows;) {
      const WinRec *r = RecOf(t, c);
      if (!r) break;
      kids.push_back(c);
      c = r->next;
    }
    return true;
  });
  if (!ok) {
    Bad();
    return 0;
  }
  std::reverse(kids.begin(), kids.end());  // popped from the back: topmost first
  Process &p = Proc();
  std::lock_guard<std::mutex> g(p.enumMu);
  HENUM he = p.nextEnum++;
  if (!he) he = p.nextEnum++;
  p.enums[he] = std::move(kids);
  return he;
}

HWND APIENTRY WinGetNextWindow(HENUM he) {
  Process &p = Proc();
  std::lock_guard<std::mutex> g(p.enumMu);
  auto it = p.enums.find(he);
  if (it == p.enums.end() || it->second.empty()) return NULLHANDLE;
  HWND h = it->second.back();
  it->second.pop_back();
  return h;
}

BOOL APIENTRY WinEndEnumWindows(HENUM he) {
  Process &p = Proc();
  std::lock_guard<std::mutex> g(p.enumMu);
  return p.enums.erase(he) ? TRUE : FALSE;
}

// Desktop position of a window's origin.
static bool Origin(const Table *t, HWND h, LONG &x, LONG &y) {
  x = y = 0;
  int depth = 0;
  for (; h && depth < 128; depth++) {
    const WinRec *r = RecOf(t, h);
    if (!r) return false;
    if (h == t->hdr.desktop) return true;
    x += r->x;
    y += r->y;
    h = r->parent;
  }
  return true;
}

BOOL APIENTRY WinMapWindowPoints(HWND from, HWND to, PPOINTL pts, LONG n) {
  const Table *t = Tab();
  if (!t || !pts) return FALSE;
  from = RealHwnd(from ? from : HWND_DESKTOP);
  to = RealHwnd(to ? to : HWND_DESKTOP);
  LONG fx, fy, tx, ty;
  bool ok = SeqRead(t, [&] { return Origin(t, from, fx, fy) && Origin(t, to, tx, ty); });
  if (!ok) return Bad();
  for (LONG i = 0; i < n; i++) {
    pts[i].x += fx - tx;
    pts[i].y += fy - ty;
  }
  return TRUE;
}

HWND APIENTRY WinWindowFromPoint(HWND hwnd, PPOINTL pptl, BOOL fChildren) {
  const Table *t = Tab();
  if (!t || !pptl) return NULLHANDLE;
  hwnd = RealHwnd(hwnd);
  return SeqRead(t, [&] {
    const WinRec *p = RecOf(t, hwnd);
    if (!p || !(p->style & WS_VISIBLE)) return (HWND)0;
    if (pptl->x < 0 || pptl->y < 0 || pptl->x >= p->cx || pptl->y >= p->cy) return (HWND)0;
    HWND found = hwnd;
    LONG x = pptl->x, y = pptl->y;
    for (int depth = 0; depth < 128; depth++) {
      const WinRec *cur = RecOf(t, found);
      HWND hit = 0;
      uint32_t n = 0;
      for (HWND c = cur->top; c && n < kMaxWindows; n++) {
        const WinRec *r = RecOf(t, c);
        if (!r) break;
        if ((r->style & WS_VISIBLE) && x >= r->x && y >= r->y && x < r->x + r->cx &&
            y < r->y + r->cy) {
          hit = c;
          x -= r->x;
          y -= r->y;
          break;
        }
        c = r->next;
      }
      if (!hit) break;
      found = hit;
      if (!fChildren) break;
    }
    return found;
  });
}

HWND APIENTRY WinQueryActiveWindow(HWND) {
  const Table *t = Tab();
  return t ? SeqRead(t, [&] { return (HWND)t->hdr.active; }) : NULLHANDLE;
}

HWND APIENTRY WinQueryFocus(HWND) {
  const Table *t = Tab();
  return t ? SeqRead(t, [&] { return (HWND)t->hdr.focus; }) : NULLHANDLE;
}

HWND APIENTRY WinQueryCapture(HWND) {
  const Table *t = Tab();
  return t ? SeqRead(t, [&] { return (HWND)t->hdr.capture; }) : NULLHANDLE;
}

HPOINTER APIENTRY WinQueryPointer(HWND) {
  const Table *t = Tab();
  return t ? SeqRead(t, [&] { return (HPOINTER)t->hdr.pointer; }) : NULLHANDLE;
}

BOOL APIENTRY WinQueryPointerPos(HWND, PPOINTL pptl) {
  const Table *t = Tab();
  if (!t || !pptl) return FALSE;
  *pptl = SeqRead(t, [&] { return POINTL{t->hdr.ptrX, t->hdr.ptrY}; });
  return TRUE;
}

LONG APIENTRY WinQuerySysValue(HWND, LONG i) {
  const Table *t = Tab();
  if (!t || i < 0 || i >= (LONG)kSysValues) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return 0;
  }
  return t->hdr.sysValues[i];
}

// System pointers are fixed handles, the same in every program of the desktop.
HPOINTER APIENTRY WinQuerySysPointer(HWND, LONG iptr, BOOL) {
  if (iptr < SPTR_ARROW || iptr > SPTR_CPTR) {
    SetError(PMERR_PARAMETER_OUT_OF_RANGE);
    return NULLHANDLE;
  }
  return 0x80010000u | (ULONG)iptr;
}

}  // extern "C"
