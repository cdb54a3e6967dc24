/*
 * clipboard.cpp: the desktop's clipboard and its lock state.
 *
 * Clipboard: one opener at a time, a thread of a program (pid, tid); a program that ends lets
 * go of it. Data is kept by format: CFI_POINTER data is a giveable arena object the setter
 * holds, and the setter's hold passes to the clipboard (the holder kClipHolder), so the object
 * outlives the setter and the setter no longer frees it; emptying, or new data of the same format, releases that hold, which
 * frees the object once nobody else has it (and no other format on the clipboard still uses it). CFI_HANDLE data (bitmaps) is kept as the handle.
 *
 * Lock: the shell locks the desktop with its lock window, which the desktop then keeps above
 * every other top-level window. UNLOCK compares the password with the first line of the lock
 * password file in constant time; after five wrong passwords in a row each further try must
 * wait 1 s, 2 s, 4 s ... (at most 30 s) from the last one, and an early try is refused unseen.
 * The password is never logged.
 */
#include "desktop.h"

#include <chrono>
#include <fstream>

#include "bsemem.h"
#include "pmwin.h"

namespace pmdesk {

namespace {

constexpr uint32_t kClipHolder = 0;  // the arena holder that stands for the clipboard
constexpr int kFreeTries = 5;        // wrong passwords before the delay starts
constexpr uint64_t kMaxDelayMs = 30000;

// Equal strings, in a time that depends on their lengths only.
bool SameSecret(const std::string &a, const std::string &b) {
  size_t n = a.size() > b.size() ? a.size() : b.size();
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; i++) {
    unsigned char x = i < a.size() ? (unsigned char)a[i] : 0;
    unsigned char y = i < b.size() ? (unsigned char)b[i] : 0;
    diff |= (unsigned)(x ^ y);
  }
  return diff == 0;
}

uint64_t NowMs() {
  using namespace std::chrono;
  return (uint64_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool Desktop::IsOpener(const Client &c, uint32_t tid) const {
  return clip_.open && clip_.pid == c.pid && clip_.tid == tid;
}

int32_t Desktop::ClipOpen(const Client &c, uint32_t tid) {
  if (IsOpener(c, tid)) return 0;
  if (clip_.open) return PMERR_CLIPBOARD_BUSY;
  clip_.open = true;
  clip_.pid = c.pid;
  clip_.tid = tid;
  return 0;
}

int32_t Desktop::ClipClose(const Client &c, uint32_t tid) {
  if (!IsOpener(c, tid)) return PMERR_CLIPBOARD_NOT_OPEN;
  clip_.open = false;
  return 0;
}

// An item taken off the clipboard: its memory goes once no item left there uses it (one object
// may stand under two formats, or be set again with other flags).
void Desktop::ClipRelease(const ClipItem &item) {
  if (!(item.flags & CFI_POINTER)) return;
  for (const auto &kv : clip_.items)
    if ((kv.second.flags & CFI_POINTER) && kv.second.data == item.data) return;
  Free(kClipHolder, item.data);
}

int32_t Desktop::ClipEmpty(const Client &c, uint32_t tid, uint32_t &owner) {
  if (!IsOpener(c, tid)) return PMERR_CLIPBOARD_NOT_OPEN;
  owner = clip_.items.empty() ? 0 : clip_.owner;
  while (!clip_.items.empty()) {
    ClipItem item = clip_.items.begin()->second;
    clip_.items.erase(clip_.items.begin());
    ClipRelease(item);
  }
  return 0;
}

int32_t Desktop::ClipSet(const Client &c, const proto::ClipReq &rq) {
  if (!IsOpener(c, rq.tid)) return PMERR_CLIPBOARD_NOT_OPEN;
  bool pointer = (rq.flags & CFI_POINTER) != 0, handle = (rq.flags & CFI_HANDLE) != 0;
  if (rq.fmt == 0 || pointer == handle) return PMERR_INVALID_FLAG;  // exactly one of the two
  if (rq.flags & CFI_POINTER) {
    auto it = objs_.find(rq.data);
    if (it == objs_.end() || !it->second.users.count(c.pid)) return PMERR_INVALID_PARAMETERS;
    if (!(it->second.flags & OBJ_GIVEABLE)) return PMERR_INVALID_PARAMETERS;
  } else if (rq.data == 0) {
    return PMERR_INVALID_PARAMETERS;
  }
  auto old = clip_.items.find(rq.fmt);
  if (old != clip_.items.end() && old->second.data == rq.data && old->second.flags == rq.flags)
    return 0;
  if (rq.flags & CFI_POINTER) {
    // The memory passes to the clipboard: the setter's hold becomes the clipboard's.
    ArenaObj &o = objs_[rq.data];
    o.users.erase(c.pid);
    o.users.insert(kClipHolder);
  }
  ClipItem previous = old != clip_.items.end() ? old->second : ClipItem{};
  clip_.items[rq.fmt] =
      ClipItem{rq.data, rq.flags & (CFI_POINTER | CFI_HANDLE | CFI_OWNERFREE | CFI_OWNERDISPLAY)};
  ClipRelease(previous);  // after the new item is in: the same memory set again stays
  return 0;
}

int32_t Desktop::ClipQuery(const Client &c, uint32_t tid, uint32_t fmt, uint32_t &data,
                           uint32_t &flags) const {
  if (!IsOpener(c, tid)) return PMERR_CLIPBOARD_NOT_OPEN;
  auto it = clip_.items.find(fmt);
  if (it == clip_.items.end()) return PMERR_RESOURCE_NOT_FOUND;
  data = it->second.data;
  flags = it->second.flags;
  return 0;
}

uint32_t Desktop::ClipNextFormat(uint32_t fmt) const {
  auto it = clip_.items.upper_bound(fmt);
  return it == clip_.items.end() ? 0 : it->first;
}

int32_t Desktop::ClipSetOwner(const Client &c, uint32_t tid, uint32_t hwnd) {
  if (!IsOpener(c, tid)) return PMERR_CLIPBOARD_NOT_OPEN;
  clip_.owner = hwnd;
  return 0;
}

// The opener reads CFI_POINTER data in place: it may ask for the size of such an object (as of
// memory it holds), so that it reads no further than the object goes.
bool Desktop::ClipReadable(uint32_t pid, uint32_t base) const {
  if (!clip_.open || clip_.pid != pid) return false;
  for (const auto &kv : clip_.items)
    if ((kv.second.flags & CFI_POINTER) && kv.second.data == base) return true;
  return false;
}

void Desktop::ClipDropProcess(uint32_t pid) {
  if (clip_.open && clip_.pid == pid) clip_.open = false;
}

// ---- lock ---------------------------------------------------------------------------------

int32_t Desktop::Lock(uint32_t h, const Client &c) {
  const plat::WinRec &desk = Rec(t_->hdr.desktop);
  const plat::WinRec &r = Rec(h);
  if (!c.hmq || desk.hmq != c.hmq || r.hmq != c.hmq || r.parent != t_->hdr.desktop)
    return PMERR_INVALID_HWND;
  if (lock_.locked) return PMERR_INVALID_PARAMETERS;  // locked already: the first lock window stays
  if (LockPassword().empty()) {
    // No password, no lock: a lock nobody could lift, or one any empty password lifts, is none.
    Log(c.pid, "LOCK REFUSED no lock password is set");
    return PMERR_INVALID_PARAMETERS;
  }
  BeginWrite();
  lock_.locked = true;
  lock_.window = h;
  KeepLockOnTop();
  EndWrite();
  Log(c.pid, "LOCK");
  return 0;
}

std::string Desktop::LockPassword() const {
  if (set_.lockFile.empty()) return "";
  std::ifstream in(set_.lockFile, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int32_t Desktop::Unlock(const Client &c, const std::string &password, uint32_t &window,
                        uint32_t &waitMs) {
  uint64_t now = NowMs();
  if (lock_.failures >= kFreeTries && now < lock_.nextTry) {
    waitMs = (uint32_t)(lock_.nextTry - now);
    return PMERR_UNLOCK_WAIT;
  }
  std::string want = LockPassword();
  if (!lock_.locked || want.empty()) return PMERR_INVALID_PARAMETERS;
  if (!SameSecret(password, want)) {
    lock_.failures++;
    if (lock_.failures >= kFreeTries) {
      int shift = lock_.failures - kFreeTries;
      uint64_t delay = shift >= 15 ? kMaxDelayMs : (uint64_t)1000 << shift;
      lock_.nextTry = now + (delay < kMaxDelayMs ? delay : kMaxDelayMs);
    }
    Log(c.pid, "UNLOCK FAILED " + std::to_string(lock_.failures));
    return PMERR_INVALID_PARAMETERS;
  }
  window = lock_.window;
  lock_ = LockState{};
  Log(c.pid, "UNLOCK");
  return 0;
}

void Desktop::KeepLockOnTop() {
  if (!lock_.locked) return;
  if (!Valid(lock_.window) || Rec(lock_.window).parent != t_->hdr.desktop) {
    lock_.window = 0;  // the shell took its window down (or ended): still locked, nothing to raise
    return;
  }
  plat::WinRec &desk = Rec(t_->hdr.desktop);
  if (desk.top != lock_.window) {
    plat::WinRec &r = Rec(lock_.window);
    Unlink(r);
    LinkTop(desk, r);
  }
}

}  // namespace pmdesk
