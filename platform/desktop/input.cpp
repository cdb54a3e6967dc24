/*
 * input.cpp: the system input queue (see input.h): translation, targets, delivery, double
 * clicks, journal recording and playback.
 */
#include "input.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "desktop.h"
#include "pmwin.h"
#include "requests.h"

namespace pmdesk {

using plat::WinRec;

namespace {
// The first message of each button: DOWN, UP and DBLCLK follow one another.
uint32_t ButtonBase(int button) { return WM_BUTTON1DOWN + 3u * (uint32_t)(button - 1); }
constexpr size_t kMaxOut = 100000;  // messages waiting for full queues, at most
uint32_t Pack(int32_t x, int32_t y) { return (uint32_t)(uint16_t)x | (uint32_t)(uint16_t)y << 16; }
}  // namespace

Input::Input(Desktop &d, std::string hookHostPath) : d_(d), hooks_(d, std::move(hookHostPath)) {}

bool Input::Init(std::string &err) {
  const Settings &s = d_.settings();
  layout_ = plat::kbd::Layout::Open(s.keyboard, err);
  if (!layout_) return false;
  cp_ = plat::kbd::CodePage::Open(s.codepage, err);
  if (!cp_) return false;
  kbd_ = std::make_unique<plat::kbd::Keyboard>(*layout_, *cp_);
  return true;
}

// ---- devices ------------------------------------------------------------------------------

void Input::Device(const proto::InputEvent &e) {
  bool playing = play_ != Play::kIdle || hooks_.Find(HK_JOURNALPLAYBACK) != nullptr;
  if (playing || !held_.empty() || draining_) {
    if (held_.size() < 65536) held_.push_back(e);
    return;
  }
  Take(e, (uint32_t)d_.Clock());
}

void Input::Take(const proto::InputEvent &e, uint32_t time) {
  switch (e.kind) {
    case proto::kKeyEvent: Key(e.scan, e.up != 0, 0, time); break;
    case proto::kMoveEvent: Move(e.x, e.y, time); break;
    case proto::kButtonEvent: Button(e.button, e.up != 0, e.x, e.y, time); break;
    default: break;
  }
}

void Input::Drain() {
  draining_ = true;
  while (!held_.empty() && play_ == Play::kIdle && !hooks_.Find(HK_JOURNALPLAYBACK)) {
    proto::InputEvent e = held_.front();
    held_.pop_front();
    Take(e, (uint32_t)d_.Clock());
  }
  draining_ = false;
}

// ---- keys ---------------------------------------------------------------------------------

void Input::Key(uint8_t scan, bool up, uint16_t held, uint32_t time) {
  plat::kbd::CharMsg m;
  if (!kbd_->Key(scan, up, held, m)) return;  // no key of this keyboard
  d_.SetPhysKey(scan, (uint8_t)((kbd_->IsDown(scan) ? 0x80 : 0) | (kbd_->IsToggled(scan) ? 1 : 0)));
  PostChar(m.mp1(), m.mp2(), time);
  Record(WM_CHAR, m.mp1(), m.mp2(), time);
}

void Input::PostChar(uint32_t mp1, uint32_t mp2, uint32_t time) {
  const plat::TableHeader &h = d_.table()->hdr;
  uint32_t target = h.focus && d_.Valid(h.focus) ? h.focus : h.active;
  // While the desktop is locked keys go to the lock window (inside it, to its focus).
  if (d_.Locked() && d_.Valid(d_.LockWindow()) &&
      (!target || d_.TopLevel(target) != d_.LockWindow()))
    target = d_.LockWindow();
  if (!target || !d_.Valid(target)) return;
  Post(target, WM_CHAR, mp1, mp2, time);
}

uint16_t Input::KeyFlags() const {
  uint16_t w = kbd_->ShiftWord(), f = 0;
  if (w & (plat::kbd::kLeftShift | plat::kbd::kRightShift)) f |= KC_SHIFT;
  if (w & plat::kbd::kCtrl) f |= KC_CTRL;
  if (w & plat::kbd::kAlt) f |= KC_ALT;
  return f;
}

// ---- the mouse ----------------------------------------------------------------------------

bool Input::Enabled(uint32_t hwnd) const {
  for (uint32_t p = hwnd; p && d_.Valid(p); p = d_.table()->wins[plat::SlotOf(p)].parent)
    if (d_.table()->wins[plat::SlotOf(p)].style & WS_DISABLED) return false;
  return true;
}

uint32_t Input::WindowAt(int32_t x, int32_t y, bool &blocked) const {
  const plat::Table *t = d_.table();
  uint32_t cur = t->hdr.desktop;
  for (int depth = 0; depth < 64; depth++) {
    uint32_t hit = 0;
    for (uint32_t c = t->wins[plat::SlotOf(cur)].top; c; c = t->wins[plat::SlotOf(c)].next) {
      const WinRec &r = t->wins[plat::SlotOf(c)];
      if (!(r.style & WS_VISIBLE)) continue;
      if (x >= r.x && x < r.x + r.cx && y >= r.y && y < r.y + r.cy) {
        hit = c;
        break;
      }
    }
    if (!hit) break;
    const WinRec &r = t->wins[plat::SlotOf(hit)];
    x -= r.x;
    y -= r.y;
    cur = hit;
  }
  blocked = !Enabled(cur);
  return cur;
}

void Input::ToWindow(uint32_t hwnd, int32_t &x, int32_t &y) const {
  const plat::Table *t = d_.table();
  for (uint32_t p = hwnd; p && p != t->hdr.desktop && d_.Valid(p);
       p = t->wins[plat::SlotOf(p)].parent) {
    x -= t->wins[plat::SlotOf(p)].x;
    y -= t->wins[plat::SlotOf(p)].y;
  }
}

void Input::Move(int32_t x, int32_t y, uint32_t time) {
  d_.SetPointerPos(x, y);
  const plat::TableHeader &h = d_.table()->hdr;
  x = h.ptrX;
  y = h.ptrY;
  bool blocked = false;
  uint32_t target = h.capture && d_.Valid(h.capture) ? h.capture : WindowAt(x, y, blocked);
  Record(WM_MOUSEMOVE, Pack(x, y), 0, time);
  if (!target || blocked) return;
  ToWindow(target, x, y);
  Post(target, WM_MOUSEMOVE, Pack(x, y), (uint32_t)(uint16_t)HT_NORMAL | (uint32_t)KeyFlags() << 16,
       time);
}

void Input::Button(int button, bool up, int32_t x, int32_t y, uint32_t time) {
  if (button < 1 || button > 3) return;
  const plat::TableHeader &h = d_.table()->hdr;
  d_.OnScreen(x, y);  // a press past the edge is where the pointer stopped: no move
  if (x != h.ptrX || y != h.ptrY) Move(x, y, time);
  x = h.ptrX;
  y = h.ptrY;
  uint32_t base = ButtonBase(button);
  Record(up ? base + 1 : base, Pack(x, y), 0, time);
  bool blocked = false;
  bool captured = h.capture && d_.Valid(h.capture);
  uint32_t target = captured ? h.capture : WindowAt(x, y, blocked);
  if (!target || blocked) return;
  if (!up && !captured) {
    uint32_t top = d_.TopLevel(target);
    if (top && top != h.active) {
      proto::FocusChange fc{};
      if (d_.Activate(top, fc) == 0 && (fc.oldActive != fc.newActive || fc.oldFocus != fc.newFocus))
        Post(fc.newActive ? fc.newActive : top, 0, 0, 0, time, proto::kActivate, &fc, sizeof fc);
    }
  }
  uint32_t msg = up ? base + 1 : base;
  if (!up) {
    int32_t cx = h.sysValues[SV_CXDBLCLK], cy = h.sysValues[SV_CYDBLCLK];
    if (cx <= 0) cx = 4;
    if (cy <= 0) cy = 4;
    bool dbl = lastButton_ == button && lastDownHwnd_ == target &&
               time - lastDownTime_ <= (uint32_t)d_.settings().dblclk &&
               std::abs(x - lastDownX_) <= cx && std::abs(y - lastDownY_) <= cy;
    if (dbl) {
      msg = base + 2;
      lastButton_ = 0;  // a third press starts over
    } else {
      lastButton_ = button;
      lastDownTime_ = time;
      lastDownHwnd_ = target;
      lastDownX_ = x;
      lastDownY_ = y;
    }
  }
  ToWindow(target, x, y);
  Post(target, msg, Pack(x, y), (uint32_t)(uint16_t)HT_NORMAL | (uint32_t)KeyFlags() << 16, time);
}

// ---- delivery -----------------------------------------------------------------------------

bool Input::Post(uint32_t hwnd, uint32_t msg, uint64_t mp1, uint64_t mp2, uint32_t time,
                 uint32_t kind, const void *payload, uint32_t pn) {
  if (!d_.Valid(hwnd)) return false;
  uint32_t hmq = d_.Rec(hwnd).hmq;
  if (!hmq || out_.size() >= kMaxOut) return false;
  proto::PeerMsg m{};
  m.h = {proto::PEER_POST, (uint32_t)(sizeof m + pn)};
  m.hwnd = hwnd;
  m.msg = msg;
  m.time = time;
  m.mp1 = mp1;
  m.mp2 = mp2;
  m.kind = kind;
  Out o{hmq, std::string(reinterpret_cast<const char *>(&m), sizeof m)};
  if (pn) o.packet.append(static_cast<const char *>(payload), pn);
  out_.push_back(std::move(o));
  FlushOut();
  return true;
}

void Input::FlushOut() {
  while (!out_.empty()) {
    Out &o = out_.front();
    int fd = queueFd ? queueFd(o.hmq) : -1;
    if (fd < 0) {  // the queue has gone
      out_.pop_front();
      continue;
    }
    errno = 0;
    if (SendPacket(fd, o.packet.data(), o.packet.size())) {
      if (hung_ == o.hmq) hung_ = 0;
      stallSince_ = 0;
      out_.pop_front();
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {  // broken: the loop drops it
      out_.pop_front();
      continue;
    }
    int64_t now = d_.Clock();
    if (hung_ == o.hmq) {
      out_.pop_front();
      continue;
    }
    if (!stallSince_) stallSince_ = now;
    if (now - stallSince_ < kHungMs) return;  // wait for the queue
    hung_ = o.hmq;
    stallSince_ = 0;
    d_.Log(0, "queue " + std::to_string(o.hmq) + " does not read its input for " +
                  std::to_string(kHungMs) + " ms: its input is dropped while it is hung");
    out_.pop_front();
  }
}

void Input::Record(uint32_t msg, uint32_t mp1, uint32_t mp2, uint32_t time) {
  const Hook *h = hooks_.Find(HK_JOURNALRECORD);
  if (!h) return;
  QMSG32 m{};
  m.msg = msg;
  m.mp1 = mp1;
  m.mp2 = mp2;
  m.time = time;
  m.x = d_.table()->hdr.ptrX;
  m.y = d_.table()->hdr.ptrY;
  hooks_.Call(*h, 0, m, nullptr);
}

// ---- hooks and playback -------------------------------------------------------------------

int32_t Input::SetHook(int type, const std::string &path, uint64_t offset, uint32_t pid) {
  return hooks_.Set(type, path, offset, pid);
}

int32_t Input::ReleaseHook(int type, const std::string &path, uint64_t offset) {
  return hooks_.Release(type, path, offset);
}

void Input::ProcessGone(uint32_t pid) { hooks_.ReleaseOf(pid); }

// A played message: keys go through the keyboard translation like a device's (a record that
// names no scan code is delivered as it is); buttons and moves carry desktop coordinates.
void Input::Played(const QMSG32 &m) {
  uint32_t time = (uint32_t)d_.Clock();
  if (m.msg == WM_CHAR) {
    uint16_t flags = (uint16_t)(m.mp1 & 0xFFFF);
    uint8_t scan = (uint8_t)(m.mp1 >> 24);
    if (!scan && (flags & KC_VIRTUALKEY)) {
      // A modifier named by its virtual key alone is that modifier's (left) key.
      switch (m.mp2 >> 16) {
        case VK_SHIFT: scan = 42; break;
        case VK_CTRL: scan = 29; break;
        case VK_ALT: scan = 56; break;
        case VK_ALTGRAF: scan = 94; break;
        default: break;
      }
      if (scan) flags |= KC_SCANCODE;
    }
    if ((flags & KC_SCANCODE) && scan) {
      plat::kbd::CharMsg c;
      if (kbd_->Key(scan, (flags & KC_KEYUP) != 0, flags & (KC_SHIFT | KC_CTRL | KC_ALT), c)) {
        d_.SetPhysKey(scan,
                      (uint8_t)((kbd_->IsDown(scan) ? 0x80 : 0) | (kbd_->IsToggled(scan) ? 1 : 0)));
        PostChar(c.mp1(), c.mp2(), time);
        return;
      }
    }
    PostChar(m.mp1, m.mp2, time);
    return;
  }
  int32_t x = (int16_t)(m.mp1 & 0xFFFF), y = (int16_t)(m.mp1 >> 16);
  if (m.msg == WM_MOUSEMOVE) {
    Move(x, y, time);
  } else if (m.msg >= WM_BUTTON1DOWN && m.msg <= WM_BUTTON3DBLCLK) {
    int button = (int)(m.msg - WM_BUTTON1DOWN) / 3 + 1;
    int which = (int)(m.msg - WM_BUTTON1DOWN) % 3;  // 0 down, 1 up, 2 double click: a press
    Button(button, which == 1, x, y, time);
  }
}

void Input::Fetch() {
  const Hook *h = hooks_.Find(HK_JOURNALPLAYBACK);
  if (!h) return;
  playHook_ = h->id;
  QMSG32 m{};
  int64_t now = d_.Clock();
  m.time = (uint32_t)now;
  m.x = d_.table()->hdr.ptrX;
  m.y = d_.table()->hdr.ptrY;
  play_ = Play::kFetching;
  hooks_.Call(*h, 0, m, [this, now](bool ok, const plat::hookhost::HookAnswer &a) {
    if (play_ != Play::kFetching) return;
    if (!ok || !hooks_.Installed(playHook_)) {
      play_ = Play::kIdle;
      return;
    }
    playMsg_ = a.msg;
    // The wait counts from the time handed to the hook, which the hook process sets when it
    // calls the procedure.
    playDue_ = now + (int32_t)(a.passed - (uint32_t)now) + (int64_t)a.result;
    play_ = Play::kWaiting;
  });
}

void Input::Run() {
  int64_t now = d_.Clock();
  hooks_.Tick(now);
  FlushOut();
  if (play_ == Play::kWaiting && !hooks_.Installed(playHook_)) play_ = Play::kIdle;
  if (play_ == Play::kWaiting && now >= playDue_) {
    if (playMsg_.msg) Played(playMsg_);
    const Hook *h = hooks_.Find(HK_JOURNALPLAYBACK);
    if (!h || h->id != playHook_) {  // released by the delivery's consequences
      play_ = Play::kIdle;
    } else {
      play_ = Play::kSkipping;
      hooks_.Call(*h, 1, playMsg_, [this](bool, const plat::hookhost::HookAnswer &) {
        if (play_ == Play::kSkipping) play_ = Play::kIdle;
      });
    }
  }
  if (play_ == Play::kIdle) {
    if (hooks_.Find(HK_JOURNALPLAYBACK))
      Fetch();
    else if (!held_.empty())
      Drain();
  }
}

int Input::WaitMs() const {
  int64_t now = d_.Clock();
  int w = hooks_.WaitMs(now);
  auto less = [&](int64_t v) {
    if (v < 0) v = 0;
    if (w < 0 || v < w) w = (int)v;
  };
  if (play_ == Play::kWaiting) less(playDue_ - now);
  if (!out_.empty()) less(2);  // a full queue: try again soon
  if (play_ == Play::kIdle && (hooks_.Find(HK_JOURNALPLAYBACK) || !held_.empty())) less(0);
  return w;
}

}  // namespace pmdesk
