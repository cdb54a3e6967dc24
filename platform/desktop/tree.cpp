// tree.cpp: the window tree of the desktop as the daemon keeps it in the shared table: handles,
// creation and destruction (children first), stacking order, positions with the minimized and
// maximized states, style bits, texts and window words, parents and owners, activation and
// focus, the pointer, and the queues that own windows. Every change is made between BeginWrite
// and EndWrite so that readers see whole changes only.

#include <algorithm>
#include <cstring>

#include "desktop.h"
#include "pmwin.h"

namespace pmdesk {

using plat::WinRec;

// One change of the table. Whatever the change did to the stacking order, the bottom-most
// windows are back at the bottom, and the lock window on top, before readers see it.
struct WriteScope {
  Desktop &d;
  explicit WriteScope(Desktop &dd) : d(dd) { d.BeginWrite(); }
  ~WriteScope() {
    d.KeepBottomMost();
    d.KeepLockOnTop();
    d.EndWrite();
  }
};

uint32_t Desktop::NewHandle() {
  for (uint32_t n = 0; n < plat::kMaxWindows; n++) {
    uint32_t slot = nextSlot_;
    nextSlot_ = nextSlot_ + 1 >= plat::kMaxWindows ? 3 : nextSlot_ + 1;
    if (t_->wins[slot].hwnd == 0) {
      serial_[slot] = (serial_[slot] + 1) & plat::kSerialMask;
      return plat::MakeHwnd(serial_[slot], slot);
    }
  }
  return 0;
}

void Desktop::Unlink(WinRec &r) {
  if (!r.parent) return;
  WinRec &p = Rec(r.parent);
  if (r.prev)
    Rec(r.prev).next = r.next;
  else
    p.top = r.next;
  if (r.next)
    Rec(r.next).prev = r.prev;
  else
    p.bottom = r.prev;
  r.next = r.prev = 0;
  r.parent = 0;
}

void Desktop::LinkTop(WinRec &p, WinRec &r) {
  r.parent = p.hwnd;
  r.prev = 0;
  r.next = p.top;
  if (p.top)
    Rec(p.top).prev = r.hwnd;
  else
    p.bottom = r.hwnd;
  p.top = r.hwnd;
}

void Desktop::LinkBottom(WinRec &p, WinRec &r) {
  r.parent = p.hwnd;
  r.next = 0;
  r.prev = p.bottom;
  if (p.bottom)
    Rec(p.bottom).next = r.hwnd;
  else
    p.top = r.hwnd;
  p.bottom = r.hwnd;
}

void Desktop::LinkBelow(WinRec &s, WinRec &r) {
  WinRec &p = Rec(s.parent);
  r.parent = p.hwnd;
  r.prev = s.hwnd;
  r.next = s.next;
  if (s.next)
    Rec(s.next).prev = r.hwnd;
  else
    p.bottom = r.hwnd;
  s.next = r.hwnd;
}

void Desktop::StoreText(WinRec &r, const char *text, uint32_t len) {
  uint32_t n = len < plat::kTextInline - 1 ? len : plat::kTextInline - 1;
  memcpy(r.text, text, n);
  r.text[n] = 0;
  r.textLen = len;
  if (len > n)
    longText_[r.hwnd].assign(text, len);
  else
    longText_.erase(r.hwnd);
}

uint32_t Desktop::Create(const proto::CreateReq &rq, const char *text, uint32_t len,
                         const Client &owner, int32_t &err) {
  uint32_t parent = rq.parent;
  if (!Valid(parent)) {
    err = PMERR_INVALID_HWND;
    return 0;
  }
  if (rq.owner && !Valid(rq.owner)) {
    err = PMERR_INVALID_HWND;
    return 0;
  }
  if (rq.cbWords > plat::kWordsMax) {
    err = PMERR_PARAMETER_OUT_OF_RANGE;
    return 0;
  }
  if (rq.cx < 0 || rq.cy < 0) {
    err = PMERR_PARAMETER_OUT_OF_RANGE;
    return 0;
  }
  uint32_t behind = rq.behind;
  if (behind != HWND_TOP && behind != HWND_BOTTOM &&
      (!Valid(behind) || Rec(behind).parent != parent)) {
    behind = HWND_TOP;
  }
  uint32_t h = NewHandle();
  if (!h) {
    err = PMERR_INVALID_PARAMETERS;
    return 0;
  }
  WriteScope ws(*this);
  WinRec &r = Rec(h);
  memset(&r, 0, sizeof r);
  r.hwnd = h;
  r.owner = rq.owner;
  r.style = rq.style;
  r.id = rq.id;
  r.x = rq.x;
  r.y = rq.y;
  r.cx = rq.cx;
  r.cy = rq.cy;
  r.hmq = owner.hmq;
  r.pid = owner.pid;
  r.tid = owner.tid;
  r.cbWords = rq.cbWords;
  memcpy(r.cls, rq.cls, sizeof r.cls);
  r.cls[sizeof r.cls - 1] = 0;
  StoreText(r, text, len);
  if (behind == HWND_BOTTOM)
    LinkBottom(Rec(parent), r);
  else if (behind == HWND_TOP)
    LinkTop(Rec(parent), r);
  else
    LinkBelow(Rec(behind), r);
  err = 0;
  return h;
}

void Desktop::DestroyTree(uint32_t h) {
  WinRec &r = Rec(h);
  while (r.top) DestroyTree(r.top);
  Unlink(r);
  longText_.erase(h);
  for (uint32_t s = 1; s < plat::kMaxWindows; s++) {
    WinRec &o = t_->wins[s];
    if (o.hwnd && o.owner == h) o.owner = 0;
    if (o.hwnd && o.focusSave == h) o.focusSave = 0;
  }
  if (t_->hdr.active == h) t_->hdr.active = 0;
  if (t_->hdr.focus == h) t_->hdr.focus = 0;
  if (t_->hdr.capture == h) t_->hdr.capture = 0;
  memset(&r, 0, sizeof r);
}

bool Desktop::IsDescendant(uint32_t h, uint32_t anc) const {
  for (uint32_t p = h; p; p = t_->wins[plat::SlotOf(p)].parent)
    if (p == anc) return true;
  return false;
}

uint32_t Desktop::TopLevelOf(uint32_t h) const {
  uint32_t desk = t_->hdr.desktop;
  for (uint32_t p = h; p && p != desk;) {
    uint32_t up = t_->wins[plat::SlotOf(p)].parent;
    if (up == desk) return p;
    p = up;
  }
  return 0;
}

bool Desktop::Visible(uint32_t h) const {
  for (uint32_t p = h; p; p = t_->wins[plat::SlotOf(p)].parent)
    if (!(t_->wins[plat::SlotOf(p)].style & WS_VISIBLE)) return false;
  return true;
}

// The topmost visible top-level window that can take the activation, or 0.
void Desktop::FixFocusAfterLoss(proto::FocusChange &fc) {
  if (t_->hdr.active && Valid(t_->hdr.active) && Visible(t_->hdr.active)) {
    if (!t_->hdr.focus || !Valid(t_->hdr.focus)) t_->hdr.focus = t_->hdr.active;
  } else {
    uint32_t next = 0;
    for (uint32_t c = Rec(t_->hdr.desktop).top; c; c = Rec(c).next) {
      if ((Rec(c).style & WS_VISIBLE) && !(Rec(c).style & WS_DISABLED)) {
        next = c;
        break;
      }
    }
    t_->hdr.active = next;
    uint32_t f = next ? Rec(next).focusSave : 0;
    t_->hdr.focus = (f && Valid(f) && IsDescendant(f, next)) ? f : next;
  }
  fc.newActive = t_->hdr.active;
  fc.newFocus = t_->hdr.focus;
}

void Desktop::Destroy(uint32_t h, proto::FocusChange &fc) {
  fc = {t_->hdr.active, 0, t_->hdr.focus, 0};
  WriteScope ws(*this);
  DestroyTree(h);
  FixFocusAfterLoss(fc);
  if (!Valid(fc.oldActive)) fc.oldActive = 0;
  if (!Valid(fc.oldFocus)) fc.oldFocus = 0;
}

// Brings a top-level window to the top of the desktop's children, with the windows it owns
// above it (in their present order).
void Desktop::Raise(uint32_t top) {
  WinRec &desk = Rec(t_->hdr.desktop);
  Unlink(Rec(top));
  LinkTop(desk, Rec(top));
  std::vector<uint32_t> owned;
  for (uint32_t c = desk.bottom; c; c = Rec(c).prev) {
    if (c == top) continue;
    for (uint32_t o = Rec(c).owner; o; o = Valid(o) ? Rec(o).owner : 0) {
      if (o == top) {
        owned.push_back(c);
        break;
      }
      if (o == c) break;
    }
  }
  for (uint32_t c : owned) {
    Unlink(Rec(c));
    LinkTop(desk, Rec(c));
  }
}

void Desktop::ActivateInner(uint32_t top, uint32_t focus) {
  if (t_->hdr.active && Valid(t_->hdr.active) && t_->hdr.focus && Valid(t_->hdr.focus))
    Rec(t_->hdr.active).focusSave = t_->hdr.focus;
  Raise(top);
  t_->hdr.active = top;
  if (!focus) {
    uint32_t f = Rec(top).focusSave;
    focus = (f && Valid(f) && IsDescendant(f, top)) ? f : top;
  }
  t_->hdr.focus = focus;
  Rec(top).focusSave = focus;
}

int32_t Desktop::Activate(uint32_t h, proto::FocusChange &fc) {
  fc = {t_->hdr.active, t_->hdr.active, t_->hdr.focus, t_->hdr.focus};
  uint32_t top = TopLevelOf(h);
  if (!top) return PMERR_INVALID_HWND;  // the desktop itself, object windows
  WriteScope ws(*this);
  if (top != t_->hdr.active)
    ActivateInner(top, 0);
  else
    Raise(top);
  fc.newActive = t_->hdr.active;
  fc.newFocus = t_->hdr.focus;
  return 0;
}

int32_t Desktop::Focus(uint32_t h, proto::FocusChange &fc) {
  fc = {t_->hdr.active, t_->hdr.active, t_->hdr.focus, t_->hdr.focus};
  WriteScope ws(*this);
  if (h == 0 || h == t_->hdr.desktop) {
    t_->hdr.focus = 0;
  } else {
    uint32_t top = TopLevelOf(h);
    if (!top) return PMERR_INVALID_HWND;
    if (top != t_->hdr.active) ActivateInner(top, h);
    t_->hdr.focus = h;
    Rec(top).focusSave = h;
  }
  fc.newActive = t_->hdr.active;
  fc.newFocus = t_->hdr.focus;
  return 0;
}

int32_t Desktop::SetPos(const proto::SetPosReq &rq, proto::PosReply &rep) {
  uint32_t h = rq.hwnd;
  if (h == t_->hdr.desktop || h == t_->hdr.object) return PMERR_INVALID_HWND;
  WinRec &r = Rec(h);
  uint32_t fl = rq.fl;
  rep.oldStyle = r.style;
  rep.ox = r.x;
  rep.oy = r.y;
  rep.ocx = r.cx;
  rep.ocy = r.cy;
  rep.oldState = r.state;
  rep.fc = {t_->hdr.active, t_->hdr.active, t_->hdr.focus, t_->hdr.focus};
  if ((fl & SWP_SIZE) && (rq.cx < 0 || rq.cy < 0) &&
      !(fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)))
    return PMERR_PARAMETER_OUT_OF_RANGE;
  if ((fl & SWP_SHOW) && (fl & SWP_HIDE)) return PMERR_INVALID_FLAG;
  uint32_t behind = rq.behind;
  if (fl & SWP_ZORDER) {
    if (behind != HWND_TOP && behind != HWND_BOTTOM) {
      if (!Valid(behind) || Rec(behind).parent != r.parent || behind == h)
        return PMERR_INVALID_HWND;
    }
    if (!r.parent) return PMERR_INVALID_HWND;
  }
  WriteScope ws(*this);
  if (fl & (SWP_MINIMIZE | SWP_MAXIMIZE | SWP_RESTORE)) {
    auto save = [&] {
      r.rx = r.x;
      r.ry = r.y;
      r.rcx = r.cx;
      r.rcy = r.cy;
    };
    if (fl & SWP_MINIMIZE) {
      if (!r.state) save();
      r.state = SWP_MINIMIZE;
      r.cx = t_->hdr.sysValues[SV_CXICON] + 8;
      r.cy = t_->hdr.sysValues[SV_CYICON] + 8;
      r.style = (r.style | WS_MINIMIZED) & ~WS_MAXIMIZED;
    } else if (fl & SWP_MAXIMIZE) {
      if (!r.state) save();
      r.state = SWP_MAXIMIZE;
      const WinRec &p = Rec(r.parent ? r.parent : t_->hdr.desktop);
      r.x = 0;
      r.y = 0;
      r.cx = p.cx;
      r.cy = p.cy;
      r.style = (r.style | WS_MAXIMIZED) & ~WS_MINIMIZED;
    } else if (r.state) {
      r.x = r.rx;
      r.y = r.ry;
      r.cx = r.rcx;
      r.cy = r.rcy;
      r.state = 0;
      r.style &= ~(WS_MINIMIZED | WS_MAXIMIZED);
    }
  } else {
    if (fl & SWP_MOVE) {
      r.x = rq.x;
      r.y = rq.y;
    }
    if (fl & SWP_SIZE) {
      r.cx = rq.cx;
      r.cy = rq.cy;
    }
  }
  if (fl & SWP_SHOW) r.style |= WS_VISIBLE;
  if (fl & SWP_HIDE) r.style &= ~WS_VISIBLE;
  if ((fl & SWP_ZORDER) && r.parent) {
    WinRec &p = Rec(r.parent);
    if (behind == HWND_TOP) {
      Unlink(r);
      LinkTop(p, r);
    } else if (behind == HWND_BOTTOM) {
      Unlink(r);
      LinkBottom(p, r);
    } else {
      Unlink(r);
      LinkBelow(Rec(behind), r);
    }
  }
  if (fl & SWP_ACTIVATE) {
    uint32_t top = TopLevelOf(h);
    if (top && top != t_->hdr.active)
      ActivateInner(top, 0);
    else if (top)
      Raise(top);
  }
  // A window that was hidden, or that lost its place in the active window, gives up the
  // activation and the focus.
  if ((fl & (SWP_HIDE | SWP_DEACTIVATE)) && t_->hdr.active && IsDescendant(t_->hdr.active, h)) {
    if (fl & SWP_DEACTIVATE) {
      // move it below its siblings so that another window becomes the topmost candidate
      if (r.parent == t_->hdr.desktop) {
        Unlink(r);
        LinkBottom(Rec(t_->hdr.desktop), r);
      }
    }
    t_->hdr.active = 0;
    FixFocusAfterLoss(rep.fc);
    if (t_->hdr.active == h && (fl & SWP_DEACTIVATE)) {
      t_->hdr.active = 0;
      t_->hdr.focus = 0;
    }
  } else if ((fl & SWP_HIDE) && t_->hdr.focus && IsDescendant(t_->hdr.focus, h)) {
    t_->hdr.focus = t_->hdr.active;
  }
  rep.newStyle = r.style;
  rep.nx = r.x;
  rep.ny = r.y;
  rep.ncx = r.cx;
  rep.ncy = r.cy;
  rep.newState = r.state;
  rep.fc.newActive = t_->hdr.active;
  rep.fc.newFocus = t_->hdr.focus;
  return 0;
}

int32_t Desktop::SetBits(uint32_t h, int32_t index, uint32_t data, uint32_t mask, uint32_t &oldv,
                         uint32_t &newv, proto::FocusChange &fc) {
  WinRec &r = Rec(h);
  fc = {t_->hdr.active, t_->hdr.active, t_->hdr.focus, t_->hdr.focus};
  WriteScope ws(*this);
  uint32_t *field;
  if (index == QWL_STYLE)
    field = &r.style;
  else if (index == QWS_ID) {
    field = &r.id;
    mask &= 0xFFFF;
  } else
    return PMERR_PARAMETER_OUT_OF_RANGE;
  oldv = *field;
  *field = (*field & ~mask) | (data & mask);
  newv = *field;
  if (index == QWL_STYLE && (newv & WS_DISABLED) && !(oldv & WS_DISABLED) && t_->hdr.focus &&
      IsDescendant(t_->hdr.focus, h) && h != t_->hdr.active) {
    t_->hdr.focus = t_->hdr.active;
  }
  if (index == QWL_STYLE && !(newv & WS_VISIBLE) && (oldv & WS_VISIBLE) && t_->hdr.active &&
      IsDescendant(t_->hdr.active, h)) {
    t_->hdr.active = 0;
    FixFocusAfterLoss(fc);
  }
  fc.newActive = t_->hdr.active;
  fc.newFocus = t_->hdr.focus;
  return 0;
}

void Desktop::SetText(uint32_t h, const char *text, uint32_t len) {
  WriteScope ws(*this);
  StoreText(Rec(h), text, len);
}

std::string Desktop::Text(uint32_t h) {
  auto it = longText_.find(h);
  if (it != longText_.end()) return it->second;
  const WinRec &r = Rec(h);
  return std::string(r.text, strnlen(r.text, plat::kTextInline));
}

int32_t Desktop::SetWords(const proto::SetWordsReq &rq) {
  WinRec &r = Rec(rq.hwnd);
  uint32_t limit = r.cbWords < 8 ? 8 : r.cbWords;  // QWL_USER always holds a pointer
  if (limit > plat::kWordsMax) limit = plat::kWordsMax;
  if ((rq.size != 2 && rq.size != 4 && rq.size != 8) || rq.offset > limit ||
      rq.size > limit - rq.offset)
    return PMERR_PARAMETER_OUT_OF_RANGE;
  WriteScope ws(*this);
  memcpy(r.words + rq.offset, &rq.value, rq.size);  // little-endian: the low bytes
  return 0;
}

int32_t Desktop::SetParent(uint32_t h, uint32_t parent, proto::FocusChange &fc) {
  fc = {t_->hdr.active, t_->hdr.active, t_->hdr.focus, t_->hdr.focus};
  if (h == t_->hdr.desktop || h == t_->hdr.object) return PMERR_INVALID_HWND;
  if (IsDescendant(parent, h)) return PMERR_INVALID_PARAMETERS;  // would make a cycle
  WriteScope ws(*this);
  WinRec &r = Rec(h);
  Unlink(r);
  LinkTop(Rec(parent), r);
  if (t_->hdr.active && IsDescendant(t_->hdr.active, h) && TopLevelOf(h) != h) {
    t_->hdr.active = 0;
    FixFocusAfterLoss(fc);
  } else if (t_->hdr.focus && IsDescendant(t_->hdr.focus, h) &&
             TopLevelOf(t_->hdr.focus) != t_->hdr.active) {
    t_->hdr.focus = t_->hdr.active;
  }
  fc.newActive = t_->hdr.active;
  fc.newFocus = t_->hdr.focus;
  return 0;
}

int32_t Desktop::SetOwner(uint32_t h, uint32_t owner) {
  for (uint32_t o = owner; o; o = Valid(o) ? Rec(o).owner : 0)
    if (o == h) return PMERR_INVALID_PARAMETERS;
  WriteScope ws(*this);
  Rec(h).owner = owner;
  return 0;
}

void Desktop::OnScreen(int32_t &x, int32_t &y) const {
  x = std::clamp<int32_t>(x, 0, set_.screenX - 1);
  y = std::clamp<int32_t>(y, 0, set_.screenY - 1);
}

void Desktop::SetPointerPos(int32_t x, int32_t y) {
  OnScreen(x, y);
  WriteScope ws(*this);
  t_->hdr.ptrX = x;
  t_->hdr.ptrY = y;
}

void Desktop::SetPointer(uint32_t hptr) {
  WriteScope ws(*this);
  t_->hdr.pointer = hptr;
}

void Desktop::SetPhysKey(uint8_t scan, uint8_t state) {
  if (scan >= sizeof t_->hdr.physKeys) return;
  WriteScope ws(*this);
  t_->hdr.physKeys[scan] = state;
}

void Desktop::SetHookMask(uint32_t mask) {
  WriteScope ws(*this);
  t_->hdr.hooks = mask;
}

void Desktop::SetCapture(uint32_t h) {
  WriteScope ws(*this);
  t_->hdr.capture = h;
}

void Desktop::ClaimDesktop(const Client &c) {
  WriteScope ws(*this);
  WinRec &d = Rec(t_->hdr.desktop);
  d.hmq = c.hmq;
  d.pid = c.pid;
  d.tid = c.tid;
  t_->hdr.shellPid = c.pid;
}

int32_t Desktop::SetBottomMost(uint32_t h, const Client &c) {
  const WinRec &desk = Rec(t_->hdr.desktop);
  const WinRec &r = Rec(h);
  if (!c.hmq || desk.hmq != c.hmq || r.hmq != c.hmq) return PMERR_INVALID_HWND;
  if (r.parent != t_->hdr.desktop) return PMERR_INVALID_HWND;
  WriteScope ws(*this);
  bool known = false;
  for (uint32_t b : bottomMost_) known = known || b == h;
  if (!known) bottomMost_.push_back(h);
  return 0;
}

void Desktop::KeepBottomMost() {
  for (size_t i = 0; i < bottomMost_.size();) {
    uint32_t h = bottomMost_[i];
    if (!Valid(h) || Rec(h).parent != t_->hdr.desktop) {
      bottomMost_.erase(bottomMost_.begin() + (long)i);  // destroyed, or no longer top-level
      continue;
    }
    WinRec &desk = Rec(t_->hdr.desktop);
    if (desk.bottom != h) {
      WinRec &r = Rec(h);
      Unlink(r);
      LinkBottom(desk, r);
    }
    i++;
  }
}

uint32_t Desktop::AddQueue(const Client &c, const char *addr, uint32_t addrLen) {
  for (uint32_t s = 1; s < plat::kMaxQueues; s++) {
    plat::QueueRec &q = t_->queues[s];
    if (q.hmq) continue;
    WriteScope ws(*this);
    queueSerial_[s]++;
    q.hmq = ((queueSerial_[s] & 0xFFFFF) << 10 | s) & 0x7FFFFFFF;
    if (q.hmq == 0) q.hmq = s;
    q.pid = c.pid;
    q.tid = c.tid;
    q.addrLen = addrLen;
    memcpy(q.addr, addr, addrLen);
    return q.hmq;
  }
  return 0;
}

void Desktop::DropQueue(uint32_t hmq, int32_t shown[4]) {
  proto::FocusChange fc{};
  shown[0] = shown[1] = shown[2] = shown[3] = 0;
  for (uint32_t s = 1; s < plat::kMaxWindows; s++) {
    const WinRec &r = t_->wins[s];
    if (!r.hwnd || r.hmq != hmq || r.parent != t_->hdr.desktop || !(r.style & WS_VISIBLE) ||
        r.cx <= 0 || r.cy <= 0)
      continue;
    bool first = shown[2] <= shown[0];
    shown[0] = first ? r.x : std::min(shown[0], r.x);
    shown[1] = first ? r.y : std::min(shown[1], r.y);
    shown[2] = first ? r.x + r.cx : std::max(shown[2], r.x + r.cx);
    shown[3] = first ? r.y + r.cy : std::max(shown[3], r.y + r.cy);
  }
  {
    WriteScope ws(*this);
    for (uint32_t s = 1; s < plat::kMaxWindows; s++) {
      WinRec &r = t_->wins[s];
      if (r.hwnd && r.hmq == hmq && r.hwnd != t_->hdr.desktop && r.hwnd != t_->hdr.object)
        DestroyTree(r.hwnd);
    }
    WinRec &d = Rec(t_->hdr.desktop);
    if (d.hmq == hmq) {
      d.hmq = 0;
      d.pid = t_->hdr.daemonPid;
      d.tid = t_->hdr.daemonPid;
      t_->hdr.shellPid = 0;
    }
    plat::QueueRec *q = &t_->queues[hmq & (plat::kMaxQueues - 1)];
    if (q->hmq == hmq) memset(q, 0, sizeof *q);
    FixFocusAfterLoss(fc);
  }
}

}  // namespace pmdesk
