// window.cpp: window classes and every call that changes a window. Classes are per program
// (WinRegisterClass) on top of the desktop's own classes (sysclass.h); creation and changes are
// requests to the daemon, after which the caller sends the windows concerned the messages that
// go with the change (WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOW, WM_ENABLE, WM_ACTIVATE,
// WM_SETFOCUS, WM_DESTROY...). Destroying a window of another thread, and setting its text, run
// on the owner's thread. WinDefWindowProc is here too.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "client.h"
#include "paint.h"
#include "plat.h"
#include "sysclass.h"

namespace plat {

MRESULT SendKind(HWND hwnd, uint32_t kind, const char *payload, size_t pn, bool *sent);

// ---- the desktop's own classes -------------------------------------------------------------

namespace {
std::map<std::string, SystemClass> &SysTable() {
  static auto *t = new std::map<std::string, SystemClass>;
  return *t;
}
}  // namespace

bool AddSystemClass(const SystemClass &cls) {
  if (!cls.name) return false;
  SysTable()[cls.name] = cls;
  return true;
}

const SystemClass *FindSystemClass(const char *name) {
  if (!name) return nullptr;
  auto it = SysTable().find(name);
  return it == SysTable().end() ? nullptr : &it->second;
}

namespace {

bool FindClass(const char *name, ClassDef &out) {
  Process &p = Proc();
  {
    std::lock_guard<std::mutex> g(p.clsMu);
    auto it = p.classes.find(name);
    if (it != p.classes.end()) {
      out = it->second;
      return true;
    }
  }
  if (const SystemClass *s = FindSystemClass(name)) {
    out.proc = s->proc;
    out.style = s->style;
    out.cbWords = s->cbWindowData;
    return true;
  }
  if (name[0] == '#') {  // a desktop class whose procedure is not in this library (yet)
    out.proc = WinDefWindowProc;
    out.style = 0;
    out.cbWords = 0;
    return true;
  }
  return false;
}

// The shown top-level windows, topmost first.
std::vector<HWND> ShownTops() {
  const Table *t = Tab();
  std::vector<HWND> out;
  if (!t) return out;
  SeqRead(t, [&] {
    out.clear();
    const WinRec *d = RecOf(t, t->hdr.desktop);
    for (HWND c = d ? d->top : 0; c && out.size() < kMaxWindows;) {
      const WinRec *r = RecOf(t, c);
      if (!r) break;
      if (r->style & WS_VISIBLE) out.push_back(c);
      c = r->next;
    }
    return 0;
  });
  return out;
}

// The window and its descendants, the window first (the order of WM_DESTROY).
void Subtree(HWND h, std::vector<HWND> &out) {
  const Table *t = Tab();
  SeqRead(t, [&] {
    out.clear();
    std::vector<HWND> stack{h};
    while (!stack.empty() && out.size() < kMaxWindows) {
      HWND x = stack.back();
      stack.pop_back();
      const WinRec *r = RecOf(t, x);
      if (!r) continue;
      out.push_back(x);
      std::vector<HWND> kids;
      for (HWND c = r->top; c && kids.size() < kMaxWindows;) {
        const WinRec *cr = RecOf(t, c);
        if (!cr) break;
        kids.push_back(c);
        c = cr->next;
      }
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return 0;
  });
}

int32_t SetBits(HWND hwnd, LONG index, ULONG data, ULONG mask, ULONG *oldv, ULONG *newv) {
  proto::SetBitsReq rq{{proto::SET_BITS, sizeof rq}, RealHwnd(hwnd), index, data, mask};
  proto::FocusReply r{};
  ExposeScope xs(index == QWL_STYLE && (mask & WS_VISIBLE) ? hwnd : 0);
  if (Request(&rq, sizeof rq, &r, sizeof r) != (ssize_t)sizeof r) {
    xs.Cancel();
    return PMERR_NO_DESKTOP;
  }
  if (r.r.err || !((r.r.value ^ r.r.value2) & WS_VISIBLE)) xs.Cancel();
  if (r.r.err) return r.r.err;
  if (oldv) *oldv = r.r.value;
  if (newv) *newv = r.r.value2;
  SendFocusChange(r.fc);
  return 0;
}

int32_t SetWords(HWND hwnd, LONG index, uint32_t size, uint64_t value) {
  proto::SetWordsReq rq{
      {proto::SET_WORDS, sizeof rq}, RealHwnd(hwnd), (uint32_t)index, size, 0, value};
  return SimpleRequest(&rq, sizeof rq);
}

BOOL Fail(ERRORID e) {
  SetError(e);
  return FALSE;
}

}  // namespace
}  // namespace plat

using namespace plat;

extern "C" {

BOOL APIENTRY WinRegisterClass(HAB, PCSZ name, PFNWP proc, ULONG style, ULONG cbWords) {
  if (!name || !*name || strlen(name) >= kClassMax || cbWords > kWordsMax)
    return Fail(PMERR_INVALID_PARAMETERS);
  Process &p = Proc();
  std::lock_guard<std::mutex> g(p.clsMu);
  p.classes[name] = ClassDef{proc ? proc : WinDefWindowProc, style, cbWords};
  return TRUE;
}

BOOL APIENTRY WinQueryClassInfo(HAB, PCSZ name, PCLASSINFO ci) {
  ClassDef d;
  if (!name || !ci || !FindClass(name, d)) return Fail(PMERR_INVALID_PARAMETERS);
  ci->flClassStyle = d.style;
  ci->pfnWindowProc = d.proc;
  ci->cbWindowData = d.cbWords;
  return TRUE;
}

HWND APIENTRY WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x,
                              LONG y, LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind,
                              ULONG id, PVOID pCtlData, PVOID pPresParams) {
  Queue *q = CurQueue();
  if (!q) {
    SetError(PMERR_NO_MSG_QUEUE);
    return NULLHANDLE;
  }
  ClassDef cd;
  if (!pszClass || strlen(pszClass) >= kClassMax || !FindClass(pszClass, cd)) {
    SetError(PMERR_INVALID_PARAMETERS);
    return NULLHANDLE;
  }
  proto::CreateReq rq{};
  rq.h = {proto::CREATE_WINDOW, sizeof rq};
  rq.parent = RealHwnd(hwndParent ? hwndParent : HWND_DESKTOP);
  rq.owner = hwndOwner ? RealHwnd(hwndOwner) : 0;
  rq.behind = hwndInsertBehind ? hwndInsertBehind : HWND_TOP;
  rq.style = flStyle;
  rq.id = id & 0xFFFF;
  rq.x = x;
  rq.y = y;
  rq.cx = cx;
  rq.cy = cy;
  rq.cbWords = cd.cbWords;
  strncpy(rq.cls, pszClass, sizeof rq.cls - 1);
  size_t tn = pszName ? strlen(pszName) : 0;
  if (tn > proto::kMaxText) tn = proto::kMaxText;
  proto::Reply r{};
  if (RequestText(&rq, sizeof rq, pszName, tn, &r, sizeof r) != (ssize_t)sizeof r || r.err) {
    SetError(r.err ? r.err : PMERR_NO_DESKTOP);
    return NULLHANDLE;
  }
  HWND h = r.value;
  {
    std::unique_lock<std::shared_mutex> g(Proc().winMu);
    Proc().procs[h] = cd.proc;
  }
  CREATESTRUCT cs{};
  cs.pPresParams = pPresParams;
  cs.pCtlData = pCtlData;
  cs.id = id;
  cs.hwndInsertBehind = hwndInsertBehind;
  cs.hwndOwner = rq.owner;
  cs.cx = cx;
  cs.cy = cy;
  cs.x = x;
  cs.y = y;
  cs.flStyle = flStyle;
  cs.pszText = const_cast<PSZ>(pszName);
  cs.pszClass = const_cast<PSZ>(pszClass);
  cs.hwndParent = rq.parent;
  if (CallProc(h, WM_CREATE, MPFROMP(pCtlData), MPFROMP(&cs))) {
    WinDestroyWindow(h);  // the window refused to be created
    SetError(PMERR_INVALID_PARAMETERS);
    return NULLHANDLE;
  }
  if (WinIsWindow(0, h) && (cx || cy))
    CallProc(h, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(cx, cy));
  if ((flStyle & WS_VISIBLE) && WinIsWindow(0, h)) Expose(ShownArea(h));
  return WinIsWindow(0, h) ? h : NULLHANDLE;
}

HWND APIENTRY WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags,
                                 PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle,
                                 HMODULE hmod, ULONG idResources, PHWND phwndClient) {
  ULONG fl = pflCreateFlags ? *pflCreateFlags : 0;
  FRAMECDATA fcd{};
  fcd.cb = sizeof fcd;
  fcd.flCreateFlags = fl;
  fcd.hmodResources = hmod;
  fcd.idResources = (USHORT)idResources;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  HWND parent = hwndParent ? hwndParent : HWND_DESKTOP;
  if (fl & FCF_SHELLPOSITION) {
    LONG sx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG sy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // One cascade for the whole desktop, so that the windows of several programs spread out.
    proto::Hdr rq{proto::NEXT_CASCADE, sizeof rq};
    uint32_t step = 0;
    if (SimpleRequest(&rq, sizeof rq, &step) != 0) step = 0;
    int k = (int)(step % 8);
    cx = sx * 3 / 5;
    cy = sy * 3 / 5;
    x = 32 + 24 * k;
    y = sy - cy - 32 - 24 * k;
  }
  HWND frame = WinCreateWindow(parent, "#1", pszTitle ? pszTitle : "", flStyle & ~WS_VISIBLE, x, y,
                               cx, cy, NULLHANDLE, HWND_TOP, idResources, &fcd, nullptr);
  if (!frame) return NULLHANDLE;
  HWND client = NULLHANDLE;
  if (pszClientClass && *pszClientClass) {
    client = WinCreateWindow(frame, pszClientClass, nullptr, flClientStyle | WS_VISIBLE, 0, 0, cx,
                             cy, frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    if (!client) {
      WinDestroyWindow(frame);
      return NULLHANDLE;
    }
  }
  if (phwndClient) *phwndClient = client;
  // The frame lays out its controls and the client now, so that the layout is in place when
  // this returns.
  WinSendMsg(frame, WM_UPDATEFRAME, MPFROMLONG(fl), MPVOID);
  if (!WinIsWindow(0, frame)) return NULLHANDLE;
  if (flStyle & WS_VISIBLE) {
    ULONG swp = SWP_SHOW;
    if (RealHwnd(parent) == WinQueryDesktopWindow(0, 0)) swp |= SWP_ZORDER | SWP_ACTIVATE;
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, swp);
  }
  return frame;
}

BOOL APIENTRY WinDestroyWindow(HWND hwnd) {
  hwnd = RealHwnd(hwnd);
  WinRec r;
  if (!ReadRec(hwnd, r)) return Fail(PMERR_INVALID_HWND);
  const Table *t = Tab();
  if (hwnd == t->hdr.desktop || hwnd == t->hdr.object) return Fail(PMERR_INVALID_HWND);
  Queue *q = CurQueue();
  if (!q || r.hmq != q->hmq) {
    bool sent = false;
    MRESULT res = SendKind(hwnd, proto::kDestroy, nullptr, 0, &sent);
    if (sent) return res ? TRUE : FALSE;
    if (!q) return Fail(PMERR_NO_MSG_QUEUE);
  }
  ExposeScope xs(hwnd);  // what the window covered is painted again below
  std::vector<HWND> tree;
  Subtree(hwnd, tree);
  for (HWND h : tree) WinSendMsg(h, WM_DESTROY, MPVOID, MPVOID);
  proto::HwndReq rq{{proto::DESTROY_WINDOW, sizeof rq}, hwnd, 0};
  proto::FocusReply fr{};
  ssize_t n = Request(&rq, sizeof rq, &fr, sizeof fr);
  ForgetWindows(tree);
  if (n == (ssize_t)sizeof fr && !fr.r.err) {
    SendFocusChange(fr.fc);
    return TRUE;
  }
  return Fail(n == (ssize_t)sizeof(proto::Reply) ? fr.r.err : PMERR_INVALID_HWND);
}

PFNWP APIENTRY WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  hwnd = RealHwnd(hwnd);
  Process &p = Proc();
  std::unique_lock<std::shared_mutex> g(p.winMu);
  auto it = p.procs.find(hwnd);
  if (it == p.procs.end() || !pfnwp) {
    SetError(PMERR_INVALID_HWND);
    return nullptr;
  }
  PFNWP old = it->second;
  it->second = pfnwp;
  return old;
}

BOOL APIENTRY WinSetWindowPos(HWND hwnd, HWND behind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  proto::SetPosReq rq{{proto::SET_POS, sizeof rq}, RealHwnd(hwnd), behind, x, y, cx, cy, fl, 0};
  proto::PosReply r{};
  ExposeScope xs(hwnd);
  ssize_t n = Request(&rq, sizeof rq, &r, sizeof r);
  if (n != (ssize_t)sizeof r || r.r.err) {
    xs.Cancel();
    return Fail(n >= (ssize_t)sizeof(proto::Reply) ? r.r.err : PMERR_INVALID_HWND);
  }
  bool moved = r.ox != r.nx || r.oy != r.ny || r.ocx != r.ncx || r.ocy != r.ncy ||
               ((r.oldStyle ^ r.newStyle) & WS_VISIBLE) || r.oldState != r.newState;
  if (!moved && !(fl & SWP_ZORDER) && r.fc.oldActive == r.fc.newActive) xs.Cancel();
  hwnd = rq.hwnd;
  bool wasVisible = r.oldStyle & WS_VISIBLE, isVisible = r.newStyle & WS_VISIBLE;
  if (wasVisible != isVisible) WinSendMsg(hwnd, WM_SHOW, MPFROMSHORT(isVisible), MPVOID);
  if (r.ox != r.nx || r.oy != r.ny) WinSendMsg(hwnd, WM_MOVE, MPVOID, MPVOID);
  if (r.ocx != r.ncx || r.ocy != r.ncy)
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(r.ocx, r.ocy), MPFROM2SHORT(r.ncx, r.ncy));
  SendFocusChange(r.fc);
  return TRUE;
}

BOOL APIENTRY WinSetMultWindowPos(HAB, PSWP pswp, ULONG cswp) {
  BOOL ok = TRUE;
  for (ULONG i = 0; pswp && i < cswp; i++) {
    SWP &s = pswp[i];
    if (!WinSetWindowPos(s.hwnd, s.hwndInsertBehind, s.x, s.y, s.cx, s.cy, s.fl)) ok = FALSE;
  }
  return ok;
}

BOOL APIENTRY WinShowWindow(HWND hwnd, BOOL fShow) {
  return WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL APIENTRY WinEnableWindow(HWND hwnd, BOOL fEnable) {
  ULONG oldv = 0, newv = 0;
  int32_t e = SetBits(hwnd, QWL_STYLE, fEnable ? 0 : WS_DISABLED, WS_DISABLED, &oldv, &newv);
  if (e) return Fail(e);
  if ((oldv ^ newv) & WS_DISABLED)
    WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), MPVOID);
  return TRUE;
}

BOOL APIENTRY WinSetWindowText(HWND hwnd, PCSZ text) {
  hwnd = RealHwnd(hwnd);
  WinRec r;
  if (!ReadRec(hwnd, r)) return Fail(PMERR_INVALID_HWND);
  size_t n = text ? strlen(text) : 0;
  Queue *q = CurQueue();
  if (q && r.hmq == q->hmq) {
    std::string copy(text ? text : "", n);
    WNDPARAMS wp{};
    wp.fsStatus = WPM_TEXT | WPM_CCHTEXT;
    wp.cchText = (ULONG)n;
    wp.pszText = copy.data();
    return CallProc(hwnd, WM_SETWINDOWPARAMS, MPFROMP(&wp), MPVOID) ? TRUE : FALSE;
  }
  bool sent = false;
  MRESULT res = SendKind(hwnd, proto::kWndParams, text, n, &sent);
  if (sent) return res ? TRUE : FALSE;
  // no window procedure to ask (the desktop's own windows): store it directly
  return StoreWindowText(hwnd, text ? text : "", n) ? TRUE : Fail(PMERR_INVALID_HWND);
}

BOOL APIENTRY WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  int32_t e;
  if (index == QWL_STYLE) {
    ULONG oldv = 0, newv = 0;
    e = SetBits(hwnd, QWL_STYLE, ul, 0xFFFFFFFFu, &oldv, &newv);
  } else if (index >= 0) {
    e = SetWords(hwnd, index, 4, ul);
  } else {
    e = PMERR_PARAMETER_OUT_OF_RANGE;
  }
  return e ? Fail(e) : TRUE;
}

BOOL APIENTRY WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  int32_t e;
  if (index == QWS_ID)
    e = SetBits(hwnd, QWS_ID, us, 0xFFFF, nullptr, nullptr);
  else if (index >= 0)
    e = SetWords(hwnd, index, 2, us);
  else
    e = PMERR_PARAMETER_OUT_OF_RANGE;
  return e ? Fail(e) : TRUE;
}

BOOL APIENTRY WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  if (index == QWP_PFNWP) return WinSubclassWindow(hwnd, (PFNWP)p) ? TRUE : FALSE;
  if (index < 0) return Fail(PMERR_PARAMETER_OUT_OF_RANGE);
  int32_t e = SetWords(hwnd, index, 8, (uint64_t)(uintptr_t)p);
  return e ? Fail(e) : TRUE;
}

BOOL APIENTRY WinSetWindowBits(HWND hwnd, LONG index, ULONG data, ULONG mask) {
  if (index == QWL_STYLE || index == QWS_ID) {
    int32_t e = SetBits(hwnd, index, data, mask, nullptr, nullptr);
    return e ? Fail(e) : TRUE;
  }
  if (index < 0) return Fail(PMERR_PARAMETER_OUT_OF_RANGE);
  ULONG v = WinQueryWindowULong(hwnd, index);
  return WinSetWindowULong(hwnd, index, (v & ~mask) | (data & mask));
}

BOOL APIENTRY WinSetParent(HWND hwnd, HWND parent, BOOL) {
  proto::PairReq rq{{proto::SET_PARENT, sizeof rq}, RealHwnd(hwnd), RealHwnd(parent)};
  proto::FocusReply r{};
  ExposeScope xs(hwnd);
  ssize_t n = Request(&rq, sizeof rq, &r, sizeof r);
  if (n != (ssize_t)sizeof r || r.r.err) {
    xs.Cancel();
    return Fail(n >= (ssize_t)sizeof(proto::Reply) ? r.r.err : PMERR_INVALID_HWND);
  }
  SendFocusChange(r.fc);
  return TRUE;
}

BOOL APIENTRY WinSetOwner(HWND hwnd, HWND owner) {
  proto::PairReq rq{{proto::SET_OWNER, sizeof rq}, RealHwnd(hwnd), owner ? RealHwnd(owner) : 0};
  int32_t e = SimpleRequest(&rq, sizeof rq);
  return e ? Fail(e) : TRUE;
}

static BOOL FocusRequest(uint32_t op, HWND hwnd) {
  proto::HwndReq rq{{op, sizeof rq}, hwnd ? RealHwnd(hwnd) : 0, 0};
  proto::FocusReply r{};
  std::vector<HWND> tops;
  if (op == proto::SET_ACTIVE) tops = ShownTops();
  ssize_t n = Request(&rq, sizeof rq, &r, sizeof r);
  if (n != (ssize_t)sizeof r || r.r.err)
    return Fail(n >= (ssize_t)sizeof(proto::Reply) ? r.r.err : PMERR_INVALID_HWND);
  SendFocusChange(r.fc);
  // an activated window comes to the front: what it shows now is painted, and its program has
  // painted it when the call returns (as PM paints frames synchronously). The active window is
  // raised too when another window lay over it.
  if (op == proto::SET_ACTIVE && r.fc.newActive) {
    if (r.fc.newActive != r.fc.oldActive || ShownTops() != tops) Expose(ShownArea(r.fc.newActive));
    WinUpdateWindow(r.fc.newActive);
  }
  return TRUE;
}

BOOL APIENTRY WinSetActiveWindow(HWND, HWND hwnd) { return FocusRequest(proto::SET_ACTIVE, hwnd); }
BOOL APIENTRY WinSetFocus(HWND, HWND hwnd) { return FocusRequest(proto::SET_FOCUS, hwnd); }

BOOL APIENTRY WinSetPointerPos(HWND, LONG x, LONG y) {
  proto::PointReq rq{{proto::SET_POINTER_POS, sizeof rq}, x, y};
  int32_t e = SimpleRequest(&rq, sizeof rq);
  return e ? Fail(e) : TRUE;
}

BOOL APIENTRY WinSetPointer(HWND, HPOINTER hptr) {
  proto::ValueReq rq{{proto::SET_POINTER, sizeof rq}, hptr, 0};
  int32_t e = SimpleRequest(&rq, sizeof rq);
  return e ? Fail(e) : TRUE;
}

BOOL APIENTRY WinSetCapture(HWND, HWND hwnd) {
  if (hwnd == HWND_THREADCAPTURE) hwnd = 0;
  proto::HwndReq rq{{proto::SET_CAPTURE, sizeof rq}, hwnd ? RealHwnd(hwnd) : 0, 0};
  int32_t e = SimpleRequest(&rq, sizeof rq);
  return e ? Fail(e) : TRUE;
}

MRESULT APIENTRY WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID); return 0;
    case WM_SYSCOMMAND:
      if (SHORT1FROMMP(mp1) == SC_CLOSE) WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      return 0;
    case WM_SETWINDOWPARAMS: {
      PWNDPARAMS wp = (PWNDPARAMS)mp1;
      if (!wp) return 0;
      if (wp->fsStatus & WPM_TEXT) {
        size_t n =
            wp->pszText ? ((wp->fsStatus & WPM_CCHTEXT) ? wp->cchText : strlen(wp->pszText)) : 0;
        return (MRESULT)(uintptr_t)StoreWindowText(hwnd, wp->pszText ? wp->pszText : "", n);
      }
      return (MRESULT)TRUE;
    }
    case WM_QUERYWINDOWPARAMS: {
      PWNDPARAMS wp = (PWNDPARAMS)mp1;
      if (!wp) return 0;
      if ((wp->fsStatus & WPM_TEXT) && wp->pszText)
        WinQueryWindowText(hwnd, (LONG)wp->cchText, wp->pszText);
      if (wp->fsStatus & WPM_CCHTEXT) wp->cchText = (ULONG)WinQueryWindowTextLength(hwnd);
      if (wp->fsStatus & WPM_CBCTLDATA) wp->cbCtlData = 0;
      if (wp->fsStatus & WPM_CBPRESPARAMS) wp->cbPresParams = 0;
      return (MRESULT)TRUE;
    }
    case WM_CHAR: {
      // What a window does not handle goes to its owner: a control's keys reach its frame.
      HWND owner = WinQueryWindow(hwnd, QW_OWNER);
      return owner ? WinSendMsg(owner, msg, mp1, mp2) : (MRESULT)FALSE;
    }
    case WM_TRANSLATEACCEL: {
      // A key on its way to the focus window goes up to the frames that hold accelerator tables.
      // Only within the queue: mp1 points at the queue's own QMSG.
      HWND parent = WinQueryWindow(hwnd, QW_PARENT);
      WinRec r;
      Queue *q = CurQueue();
      if (!parent || parent == WinQueryDesktopWindow(0, 0) ||
          parent == WinQueryObjectWindow(HWND_DESKTOP) || !q || !ReadRec(parent, r) ||
          r.hmq != q->hmq)
        return (MRESULT)FALSE;
      return WinSendMsg(parent, msg, mp1, mp2);
    }
    case WM_MOUSEMOVE: {
      // A control asks its owner which pointer to show over it (WM_CONTROLPOINTER, offered the
      // one shown now); an owner that answers another one gets it shown.
      HWND owner = WinQueryWindow(hwnd, QW_OWNER);
      if (owner) {
        HPOINTER now = WinQueryPointer(HWND_DESKTOP);
        HPOINTER want = (HPOINTER)(uintptr_t)WinSendMsg(
            owner, WM_CONTROLPOINTER, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)),
            (MPARAM)(uintptr_t)now);
        if (want && want != now) WinSetPointer(HWND_DESKTOP, want);
      }
      return (MRESULT)TRUE;
    }
    case WM_CONTROLPOINTER: return mp2;
    case WM_PAINT: {  // nothing to draw: the window is valid
      RECTL rcl;
      WinEndPaint(WinBeginPaint(hwnd, NULLHANDLE, &rcl));
      return 0;
    }
    case WM_HITTEST: return (MRESULT)(uintptr_t)HT_NORMAL;
    default: (void)mp2; return 0;
  }
}

}  // extern "C"
