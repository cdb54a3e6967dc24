// arena.cpp: the daemon's side of the shared arena and the event semaphores. Creates the table
// and the arena, places the desktop and object windows, hands out pages of the arena to
// DosAllocSharedMem (first fit over a free list), keeps who holds which object (allocated,
// given, got, named) and frees an object when its last holder frees it or ends, and keeps the
// semaphore records' names and open counts. Also the desktop's event log.

#include <sys/mman.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "arena.h"
#include "bsemem.h"
#include "desktop.h"
#include "pmwin.h"
#include "surface.h"

namespace pmdesk {

namespace {

void FillSysValues(int32_t *sv, const Settings &s) {
  sv[SV_SWAPBUTTON] = 0;
  sv[SV_DBLCLKTIME] = s.dblclk;
  sv[SV_CXDBLCLK] = 4;
  sv[SV_CYDBLCLK] = 4;
  sv[SV_CXSIZEBORDER] = 4;
  sv[SV_CYSIZEBORDER] = 4;
  sv[SV_CURSORRATE] = 500;
  sv[SV_FIRSTSCROLLRATE] = 200;
  sv[SV_SCROLLRATE] = 50;
  sv[SV_CXSCREEN] = s.screenX;
  sv[SV_CYSCREEN] = s.screenY;
  sv[SV_CXVSCROLL] = 16;
  sv[SV_CYHSCROLL] = 16;
  sv[SV_CYVSCROLLARROW] = 16;
  sv[SV_CXHSCROLLARROW] = 16;
  sv[SV_CXBORDER] = 1;
  sv[SV_CYBORDER] = 1;
  sv[SV_CXDLGFRAME] = 3;
  sv[SV_CYDLGFRAME] = 3;
  sv[SV_CYTITLEBAR] = 20;
  sv[SV_CYVSLIDER] = 16;
  sv[SV_CXHSLIDER] = 16;
  sv[SV_CXMINMAXBUTTON] = 18;
  sv[SV_CYMINMAXBUTTON] = 18;
  sv[SV_CYMENU] = 20;
  sv[SV_CXFULLSCREEN] = s.screenX;
  sv[SV_CYFULLSCREEN] = s.screenY - 20;
  sv[SV_CXICON] = 32;
  sv[SV_CYICON] = 32;
  sv[SV_CXPOINTER] = 32;
  sv[SV_CYPOINTER] = 32;
  sv[SV_CMOUSEBUTTONS] = 3;
  sv[SV_CTIMERS] = 64;
  sv[SV_MOUSEPRESENT] = 1;
  sv[SV_CODEPAGE] = s.codepage;
}

std::string SettingsText(const Settings &s) {
  std::string out;
  auto add = [&](const std::string &k, const std::string &v) { out += k + "=" + v + "\n"; };
  add("name", s.name);
  add("screen", std::to_string(s.screenX) + "x" + std::to_string(s.screenY));
  add("depth", std::to_string(s.depth));
  add("dblclk", std::to_string(s.dblclk));
  add("codepage", std::to_string(s.codepage));
  add("keyboard", s.keyboard);
  add("drives", s.drives);
  add("lockfile", s.lockFile);
  add("eventlog", s.eventLog);
  for (auto &kv : s.extra) add(kv.first, kv.second);
  return out;
}

constexpr uint32_t kBackground = 0x008080;  // until the shell paints the desktop

std::string Upper(std::string s) {
  for (char &c : s) c = (char)toupper((unsigned char)c);
  return s;
}

}  // namespace

bool Desktop::Init(std::string &err) {
  tableFd_ = memfd_create("pmdesk-table", MFD_CLOEXEC);
  arenaFd_ = memfd_create("pmdesk-arena", MFD_CLOEXEC);
  if (tableFd_ < 0 || arenaFd_ < 0) {
    err = "memfd_create failed";
    return false;
  }
  if (ftruncate(tableFd_, plat::kTableBytes) || ftruncate(arenaFd_, plat::kArenaBytes)) {
    err = "cannot size the shared table or arena";
    return false;
  }
  void *p = mmap(nullptr, plat::kTableBytes, PROT_READ | PROT_WRITE, MAP_SHARED, tableFd_, 0);
  if (p == MAP_FAILED) {
    err = "cannot map the window table";
    return false;
  }
  t_ = static_cast<plat::Table *>(p);
  void *a = mmap(reinterpret_cast<void *>(plat::kArenaBase), plat::kArenaBytes,
                 PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED_NOREPLACE, arenaFd_, 0);
  if (a != reinterpret_cast<void *>(plat::kArenaBase)) {
    err = "cannot map the arena at its address";
    return false;
  }
  std::string st = SettingsText(set_);
  if (st.size() >= plat::kSettingsMax) {
    err = "settings too long";
    return false;
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  t_->hdr.magic = plat::kTableMagic;
  t_->hdr.version = plat::kTableVersion;
  t_->hdr.daemonPid = (uint32_t)getpid();
  t_->hdr.clockBaseNs = (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec - 1000000;  // starts at 1
  FillSysValues(t_->hdr.sysValues, set_);
  snprintf(t_->hdr.name, sizeof t_->hdr.name, "%s", set_.name.c_str());
  memcpy(t_->hdr.settings, st.c_str(), st.size() + 1);
  t_->hdr.pointer = 0x80010000u | SPTR_ARROW;
  t_->hdr.ptrX = set_.screenX / 2;
  t_->hdr.ptrY = set_.screenY / 2;
  // the desktop (slot 1) and the object window (slot 2)
  auto place = [&](uint32_t slot, const char *cls, int cx, int cy) {
    plat::WinRec &r = t_->wins[slot];
    r.hwnd = plat::MakeHwnd(0, slot);
    r.style = WS_VISIBLE;
    r.cx = cx;
    r.cy = cy;
    r.pid = r.tid = (uint32_t)getpid();
    snprintf(r.cls, sizeof r.cls, "%s", cls);
    return r.hwnd;
  };
  t_->hdr.desktop = place(1, "#32766", set_.screenX, set_.screenY);
  t_->hdr.object = place(2, "#32767", 0, 0);
  t_->wins[2].style = 0;
  // the screen, right after the semaphores, filled with the desktop's background colour
  uint64_t line = ((uint64_t)set_.depth * (uint64_t)set_.screenX + 31) / 32 * 4;
  uint64_t screenBytes =
      (line * (uint64_t)set_.screenY + plat::kPage - 1) / plat::kPage * plat::kPage;
  if (screenBytes > plat::kArenaBytes / 2) {
    err = "the screen is too large for the shared arena at this depth";
    return false;
  }
  t_->hdr.screenAddr = (uint32_t)(plat::kArenaBase + plat::kSemAreaBytes);
  t_->hdr.screenBytes = (uint32_t)screenBytes;
  t_->hdr.screenCx = set_.screenX;
  t_->hdr.screenCy = set_.screenY;
  t_->hdr.screenBits = set_.depth;
  gpi::Surface screen;
  screen.Attach(reinterpret_cast<uint8_t *>((uintptr_t)t_->hdr.screenAddr), set_.screenX,
                set_.screenY, set_.depth);
  for (int y = 0; y < set_.screenY; y++) screen.Span(0, set_.screenX, y, kBackground);
  uint32_t first = (uint32_t)(plat::kSemAreaBytes + screenBytes);
  free_[first] = (uint32_t)(plat::kArenaBytes - first);
  return true;
}

// ---- shared memory ---------------------------------------------------------------------

int32_t Desktop::Alloc(uint32_t pid, uint32_t size, uint32_t flags, const std::string &name,
                       uint32_t &addr) {
  if (size == 0) return ERROR_INVALID_PARAMETER;
  if (!(flags & (PAG_READ | PAG_WRITE | PAG_EXECUTE))) return ERROR_INVALID_PARAMETER;
  if (flags & ~(PAG_READ | PAG_WRITE | PAG_EXECUTE | PAG_GUARD | PAG_COMMIT | OBJ_TILE |
                OBJ_GETTABLE | OBJ_GIVEABLE | OBJ_PROTECTED))
    return ERROR_INVALID_FLAG;
  std::string key;
  if (!name.empty()) {
    key = Upper(name);
    if (key.rfind("\\SHAREMEM\\", 0) != 0 || key.size() == 10) return ERROR_INVALID_NAME;
    if ((flags & (OBJ_GIVEABLE | OBJ_GETTABLE))) return ERROR_INVALID_PARAMETER;
    for (auto &o : objs_)
      if (o.second.name == key) return ERROR_ALREADY_EXISTS;
  }
  uint64_t want = ((uint64_t)size + plat::kPage - 1) / plat::kPage * plat::kPage;
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->second < want) continue;
    uint32_t off = it->first;
    uint32_t left = it->second - (uint32_t)want;
    free_.erase(it);
    if (left) free_[off + (uint32_t)want] = left;
    ArenaObj o;
    o.size = (uint32_t)want;
    o.flags = flags;
    o.name = key;
    o.users.insert(pid);
    addr = (uint32_t)(plat::kArenaBase + off);
    objs_[addr] = std::move(o);
    return NO_ERROR;
  }
  return ERROR_NOT_ENOUGH_MEMORY;
}

int32_t Desktop::GetNamed(uint32_t pid, const std::string &name, uint32_t &addr) {
  std::string key = Upper(name);
  for (auto &o : objs_) {
    if (!o.second.name.empty() && o.second.name == key) {
      o.second.users.insert(pid);
      addr = o.first;
      return NO_ERROR;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

int32_t Desktop::Get(uint32_t pid, uint32_t addr) {
  auto it = objs_.find(addr);
  if (it == objs_.end()) return ERROR_INVALID_ADDRESS;
  if (!(it->second.flags & OBJ_GETTABLE) && !it->second.users.count(pid))
    return ERROR_ACCESS_DENIED;
  if (!it->second.users.count(pid)) it->second.users.insert(pid);
  return NO_ERROR;
}

int32_t Desktop::Give(uint32_t pid, uint32_t addr, uint32_t toPid) {
  auto it = objs_.find(addr);
  if (it == objs_.end()) return ERROR_INVALID_ADDRESS;
  if (!it->second.users.count(pid)) return ERROR_ACCESS_DENIED;
  if (!(it->second.flags & OBJ_GIVEABLE)) return ERROR_ACCESS_DENIED;
  if (!ProcessKnown(toPid)) return 303;  // ERROR_INVALID_PROCID
  if (!it->second.users.count(toPid)) it->second.users.insert(toPid);
  return NO_ERROR;
}

int32_t Desktop::Query(uint32_t pid, uint32_t addr, uint32_t &size, uint32_t &flags) {
  auto it = objs_.upper_bound(addr);
  if (it == objs_.begin()) return ERROR_INVALID_ADDRESS;
  --it;
  if (addr >= it->first + it->second.size) return ERROR_INVALID_ADDRESS;
  if (!it->second.users.count(pid) && !ClipReadable(pid, it->first)) return ERROR_ACCESS_DENIED;
  size = it->first + it->second.size - addr;
  flags = (it->second.flags & (PAG_READ | PAG_WRITE | PAG_EXECUTE)) | PAG_COMMIT | PAG_SHARED |
          (addr == it->first ? PAG_BASE : 0);
  return NO_ERROR;
}

int32_t Desktop::Free(uint32_t pid, uint32_t addr) {
  auto it = objs_.find(addr);
  if (it == objs_.end()) return ERROR_INVALID_ADDRESS;
  auto u = it->second.users.find(pid);
  if (u == it->second.users.end()) return ERROR_ACCESS_DENIED;
  // one free takes the process's whole hold
  it->second.users.erase(pid);
  t_->hdr.holdsEnded.fetch_add(1, std::memory_order_release);  // see DosGiveSharedMem
  if (it->second.users.empty()) {
    uint32_t off = addr - (uint32_t)plat::kArenaBase, size = it->second.size;
    objs_.erase(it);
    // give the pages back zeroed, then merge with the neighbours
    fallocate(arenaFd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off, size);
    auto n = free_.emplace(off, size).first;
    auto nx = std::next(n);
    if (nx != free_.end() && n->first + n->second == nx->first) {
      n->second += nx->second;
      free_.erase(nx);
    }
    if (n != free_.begin()) {
      auto pv = std::prev(n);
      if (pv->first + pv->second == n->first) {
        pv->second += n->second;
        free_.erase(n);
      }
    }
  }
  return NO_ERROR;
}

// ---- semaphores ------------------------------------------------------------------------

int32_t Desktop::SemCreate(uint32_t pid, const std::string &name, uint32_t flags, bool posted,
                           uint32_t &hev) {
  std::string key;
  if (!name.empty()) {
    key = Upper(name);
    if (key.rfind("\\SEM32\\", 0) != 0 || key.size() == 7) return ERROR_INVALID_NAME;
    for (auto &s : sems_)
      if (s.second.name == key) return ERROR_DUPLICATE_NAME;
  }
  if (flags & ~DC_SEM_SHARED) return ERROR_INVALID_FLAG;
  for (uint32_t n = 0; n < plat::kMaxSems; n++) {
    uint32_t idx = nextSem_;
    nextSem_ = nextSem_ + 1 >= plat::kMaxSems ? 1 : nextSem_ + 1;
    if (sems_.count(idx)) continue;
    plat::SemRec *r = plat::SemAt(idx);
    r->posted.store(posted ? 1 : 0);
    r->count.store(posted ? 1 : 0);
    r->serial++;
    r->live = 1;
    SemObj o;
    o.name = key;
    o.shared = !key.empty() || (flags & DC_SEM_SHARED);
    o.opens[pid] = 1;
    sems_[idx] = std::move(o);
    hev = plat::kSemHandleBase + idx;
    return NO_ERROR;
  }
  return ERROR_TOO_MANY_HANDLES;
}

int32_t Desktop::SemOpen(uint32_t pid, const std::string &name, uint32_t hev, uint32_t &out) {
  if (!name.empty()) {
    std::string key = Upper(name);
    for (auto &s : sems_) {
      if (s.second.name == key) {
        s.second.opens[pid]++;
        out = plat::kSemHandleBase + s.first;
        return NO_ERROR;
      }
    }
    return ERROR_SEM_NOT_FOUND;
  }
  auto it = sems_.find(hev - plat::kSemHandleBase);
  if (hev < plat::kSemHandleBase || it == sems_.end()) return ERROR_INVALID_HANDLE;
  if (!it->second.shared && !it->second.opens.count(pid)) return ERROR_ACCESS_DENIED;
  it->second.opens[pid]++;
  out = hev;
  return NO_ERROR;
}

int32_t Desktop::SemClose(uint32_t pid, uint32_t hev) {
  auto it = sems_.find(hev - plat::kSemHandleBase);
  if (hev < plat::kSemHandleBase || it == sems_.end()) return ERROR_INVALID_HANDLE;
  auto o = it->second.opens.find(pid);
  if (o == it->second.opens.end()) return ERROR_INVALID_HANDLE;
  if (--o->second == 0) it->second.opens.erase(o);
  if (it->second.opens.empty()) {
    plat::SemRec *r = plat::SemAt(it->first);
    r->live = 0;
    sems_.erase(it);
  }
  return NO_ERROR;
}

void Desktop::RemoveProcess(uint32_t pid) {
  auto it = processes_.find(pid);
  if (it == processes_.end()) return;
  if (--it->second > 0) return;
  processes_.erase(it);
  DropProcess(pid);
}

void Desktop::DropProcess(uint32_t pid) {
  ClipDropProcess(pid);
  std::vector<uint32_t> held;
  for (auto &o : objs_)
    if (o.second.users.count(pid)) held.push_back(o.first);
  for (uint32_t a : held) Free(pid, a);
  std::vector<uint32_t> sems;
  for (auto &s : sems_)
    if (s.second.opens.count(pid)) sems.push_back(s.first);
  for (uint32_t idx : sems) {
    sems_[idx].opens.erase(pid);
    if (sems_[idx].opens.empty()) {
      plat::SemAt(idx)->live = 0;
      sems_.erase(idx);
    }
  }
}

// ---- event log -------------------------------------------------------------------------

int64_t Desktop::Clock() const {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ((int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec - t_->hdr.clockBaseNs) / 1000000;
}

void Desktop::Log(uint32_t pid, const std::string &line) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  int64_t ms = ((int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec - t_->hdr.clockBaseNs) / 1000000;
  std::string clean;
  for (char c : line.substr(0, kMaxEventText)) clean += (c == '\n' || c == '\r') ? ' ' : c;
  std::string rec = std::to_string(ms) + " " + std::to_string(pid) + " " + clean;
  events_.push_back(rec);
  if (events_.size() > kMaxEvents) events_.pop_front();
  if (!set_.eventLog.empty()) {
    int fd = open(set_.eventLog.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      rec += "\n";
      ssize_t w = write(fd, rec.data(), rec.size());
      (void)w;
      close(fd);
    }
  }
}

std::string Desktop::Events() const {
  std::string out;
  for (auto &e : events_) {
    if (out.size() + e.size() + 1 > proto::kMaxText) break;
    out += e;
    out += '\n';
  }
  return out;
}

}  // namespace pmdesk
