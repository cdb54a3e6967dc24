// mem.cpp: shared memory from the desktop's arena, private memory, and event semaphores.
// Allocation, naming, giving and freeing of arena objects are requests to the daemon, which
// keeps who holds what; the bytes are reached directly, since every program maps the arena at
// the same address. A semaphore is a futex word in the arena: posting, resetting and waiting
// cost no round trip, only creating, opening and closing do. Giving an object to a process that
// already has it from us is answered here (see DosGiveSharedMem).

#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "arena.h"
#include "bsemem.h"
#include "deskproto.h"
#include "plat.h"
#include "pmwin.h"

using namespace plat;

namespace {

std::mutex g_mu;
std::map<uintptr_t, size_t> g_private;  // DosAllocMem blocks
std::map<HEV, int> g_openSems;          // semaphores this program has open, with counts

// Gives that the daemon granted, as (object, process, flags), while its count of ended holds
// stood at g_givenAt (of the table g_givenIn). A hold ends only by a free or by the end of its
// holder, and either moves the count: while it stands, every recorded give still holds and
// giving again would change nothing.
std::set<std::tuple<uint32_t, PID, ULONG>> g_given;
uint32_t g_givenAt = 0;
const std::atomic<uint32_t> *g_givenIn = nullptr;

bool InArena(const void *p) {
  uintptr_t a = (uintptr_t)p;
  return a >= kArenaBase && a < kArenaBase + kArenaBytes;
}

APIRET ArenaCall(uint32_t op, uint32_t addr, uint32_t size, uint32_t flags, uint32_t pid,
                 const char *name, uint32_t *value, uint32_t *value2 = nullptr) {
  if (!Connected()) return ERROR_NO_DESKTOP;
  proto::ArenaReq rq{{op, sizeof rq}, addr, size, flags, pid};
  size_t nl = name ? strlen(name) : 0;
  if (nl >= proto::kNameMax) return ERROR_INVALID_NAME;
  proto::Reply r{};
  if (RequestText(&rq, sizeof rq, name, nl, &r, sizeof r) != (ssize_t)sizeof r)
    return ERROR_NO_DESKTOP;
  if (value) *value = r.value;
  if (value2) *value2 = r.value2;
  return (APIRET)r.err;
}

SemRec *Sem(HEV hev) {
  if (hev <= kSemHandleBase || hev >= kSemHandleBase + kMaxSems) return nullptr;
  {
    std::lock_guard<std::mutex> g(g_mu);
    if (!g_openSems.count(hev)) return nullptr;
  }
  SemRec *r = SemAt(hev - kSemHandleBase);
  return r->live ? r : nullptr;
}

long Futex(std::atomic<uint32_t> *w, int op, uint32_t val, const timespec *ts) {
  return syscall(SYS_futex, reinterpret_cast<uint32_t *>(w), op, val, ts, nullptr, 0);
}

APIRET SemCall(uint32_t op, const char *name, HEV hev, uint32_t flags, uint32_t state, HEV *out) {
  if (!Connected()) return ERROR_NO_DESKTOP;
  proto::SemReq rq{{op, sizeof rq}, hev, flags, state, 0};
  size_t nl = name ? strlen(name) : 0;
  if (nl >= proto::kNameMax) return ERROR_INVALID_NAME;
  proto::Reply r{};
  if (RequestText(&rq, sizeof rq, name, nl, &r, sizeof r) != (ssize_t)sizeof r)
    return ERROR_NO_DESKTOP;
  if (!r.err && out) {
    *out = r.value;
    std::lock_guard<std::mutex> g(g_mu);
    g_openSems[r.value]++;
  }
  return (APIRET)r.err;
}

}  // namespace

extern "C" {

APIRET APIENTRY DosAllocSharedMem(PPVOID ppb, PCSZ pszName, ULONG cb, ULONG flag) {
  if (!ppb) return ERROR_INVALID_PARAMETER;
  uint32_t addr = 0;
  APIRET rc = ArenaCall(proto::ARENA_ALLOC, 0, cb, flag, 0, pszName, &addr);
  *ppb = rc ? nullptr : (PVOID)(uintptr_t)addr;
  return rc;
}

APIRET APIENTRY DosGetNamedSharedMem(PPVOID ppb, PCSZ pszName, ULONG) {
  if (!ppb || !pszName) return ERROR_INVALID_PARAMETER;
  uint32_t addr = 0;
  APIRET rc = ArenaCall(proto::ARENA_GET_NAMED, 0, 0, 0, 0, pszName, &addr);
  *ppb = rc ? nullptr : (PVOID)(uintptr_t)addr;
  return rc;
}

APIRET APIENTRY DosGetSharedMem(PVOID pb, ULONG flag) {
  if (!InArena(pb)) return ERROR_INVALID_ADDRESS;
  return ArenaCall(proto::ARENA_GET, (uint32_t)(uintptr_t)pb, 0, flag, 0, nullptr, nullptr);
}

// The daemon's record is the truth; a give it granted is remembered, and the same give again is
// answered here while no hold has ended since (the server gives its text buffer to the process
// of every window it selects, mostly the same one).
APIRET APIENTRY DosGiveSharedMem(PVOID pb, PID pid, ULONG flag) {
  if (!InArena(pb)) return ERROR_INVALID_ADDRESS;
  const std::atomic<uint32_t> *ended = ArenaHoldsEnded();
  if (!ended) return ERROR_NO_DESKTOP;
  auto key = std::make_tuple((uint32_t)(uintptr_t)pb, pid, flag);
  uint32_t at =
      ended->load(std::memory_order_acquire);  // before the request: errs on the safe side
  {
    std::lock_guard<std::mutex> g(g_mu);
    if (g_givenIn != ended || g_givenAt != at) {
      g_given.clear();
      g_givenIn = ended;
      g_givenAt = at;
    }
    if (g_given.count(key)) return NO_ERROR;
  }
  APIRET rc = ArenaCall(proto::ARENA_GIVE, (uint32_t)(uintptr_t)pb, 0, flag, pid, nullptr, nullptr);
  if (rc == NO_ERROR) {
    std::lock_guard<std::mutex> g(g_mu);
    if (g_givenIn == ended && g_givenAt == at) g_given.insert(key);
  }
  return rc;
}

APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
  if (!ppb || cb == 0) return ERROR_INVALID_PARAMETER;
  int prot = 0;
  if (flag & PAG_READ) prot |= PROT_READ;
  if (flag & PAG_WRITE) prot |= PROT_READ | PROT_WRITE;
  if (flag & PAG_EXECUTE) prot |= PROT_READ | PROT_EXEC;
  if (!prot) return ERROR_INVALID_PARAMETER;
  size_t size = ((size_t)cb + kPage - 1) / kPage * kPage;
  void *p = mmap(nullptr, size, prot, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
  std::lock_guard<std::mutex> g(g_mu);
  g_private[(uintptr_t)p] = size;
  *ppb = p;
  return NO_ERROR;
}

APIRET APIENTRY DosFreeMem(PVOID pb) {
  if (InArena(pb))
    return ArenaCall(proto::ARENA_FREE, (uint32_t)(uintptr_t)pb, 0, 0, 0, nullptr, nullptr);
  std::lock_guard<std::mutex> g(g_mu);
  auto it = g_private.find((uintptr_t)pb);
  if (it == g_private.end()) return ERROR_INVALID_ADDRESS;
  munmap(pb, it->second);
  g_private.erase(it);
  return NO_ERROR;
}

APIRET APIENTRY DosQueryMem(PVOID pb, PULONG pcb, PULONG pFlag) {
  if (!pcb || !pFlag) return ERROR_INVALID_PARAMETER;
  if (InArena(pb)) {
    uint32_t size = 0, fl = 0;
    APIRET rc =
        ArenaCall(proto::ARENA_QUERY, (uint32_t)(uintptr_t)pb, 0, 0, 0, nullptr, &size, &fl);
    if (!rc) {
      *pcb = size;
      *pFlag = fl;
    }
    return rc;
  }
  std::lock_guard<std::mutex> g(g_mu);
  auto it = g_private.upper_bound((uintptr_t)pb);
  if (it == g_private.begin()) return ERROR_INVALID_ADDRESS;
  --it;
  if ((uintptr_t)pb >= it->first + it->second) return ERROR_INVALID_ADDRESS;
  *pcb = (ULONG)(it->first + it->second - (uintptr_t)pb);
  *pFlag = PAG_READ | PAG_WRITE | PAG_COMMIT | ((uintptr_t)pb == it->first ? PAG_BASE : 0);
  return NO_ERROR;
}

// ---- event semaphores ------------------------------------------------------------------

APIRET APIENTRY DosCreateEventSem(PCSZ pszName, PHEV phev, ULONG flAttr, BOOL fState) {
  if (!phev) return ERROR_INVALID_PARAMETER;
  return SemCall(proto::SEM_CREATE, pszName, 0, flAttr, fState ? 1 : 0, phev);
}

APIRET APIENTRY DosOpenEventSem(PCSZ pszName, PHEV phev) {
  if (!phev) return ERROR_INVALID_PARAMETER;
  HEV h = (pszName && *pszName) ? 0 : *phev;
  return SemCall(proto::SEM_OPEN, pszName && *pszName ? pszName : nullptr, h, 0, 0, phev);
}

APIRET APIENTRY DosCloseEventSem(HEV hev) {
  {
    std::lock_guard<std::mutex> g(g_mu);
    auto it = g_openSems.find(hev);
    if (it == g_openSems.end()) return ERROR_INVALID_HANDLE;
    if (--it->second == 0) g_openSems.erase(it);
  }
  proto::SemReq rq{{proto::SEM_CLOSE, sizeof rq}, hev, 0, 0, 0};
  int32_t e = SimpleRequest(&rq, sizeof rq);
  return e == PMERR_NO_DESKTOP ? ERROR_NO_DESKTOP : (APIRET)e;
}

APIRET APIENTRY DosPostEventSem(HEV hev) {
  SemRec *r = Sem(hev);
  if (!r) return ERROR_INVALID_HANDLE;
  r->count.fetch_add(1);
  uint32_t was = r->posted.exchange(1);
  Futex(&r->posted, FUTEX_WAKE, INT_MAX, nullptr);
  return was ? ERROR_ALREADY_POSTED : NO_ERROR;
}

APIRET APIENTRY DosResetEventSem(HEV hev, PULONG pulPostCt) {
  SemRec *r = Sem(hev);
  if (!r) return ERROR_INVALID_HANDLE;
  uint32_t was = r->posted.exchange(0);
  uint32_t n = r->count.exchange(0);
  if (pulPostCt) *pulPostCt = n;
  return was ? NO_ERROR : ERROR_ALREADY_RESET;
}

APIRET APIENTRY DosQueryEventSem(HEV hev, PULONG pulPostCt) {
  SemRec *r = Sem(hev);
  if (!r) return ERROR_INVALID_HANDLE;
  if (pulPostCt) *pulPostCt = r->count.load();
  return NO_ERROR;
}

APIRET APIENTRY DosWaitEventSem(HEV hev, ULONG ulTimeout) {
  SemRec *r = Sem(hev);
  if (!r) return ERROR_INVALID_HANDLE;
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  if (ulTimeout != SEM_INDEFINITE_WAIT) {
    end.tv_sec += ulTimeout / 1000;
    end.tv_nsec += (long)(ulTimeout % 1000) * 1000000;
    if (end.tv_nsec >= 1000000000) {
      end.tv_sec++;
      end.tv_nsec -= 1000000000;
    }
  }
  while (!r->posted.load()) {
    if (!r->live) return ERROR_INVALID_HANDLE;
    if (ulTimeout == SEM_IMMEDIATE_RETURN) return ERROR_TIMEOUT;
    timespec rel{0, 0}, *pts = nullptr;
    if (ulTimeout != SEM_INDEFINITE_WAIT) {
      timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      int64_t left = (int64_t)(end.tv_sec - now.tv_sec) * 1000000000 + (end.tv_nsec - now.tv_nsec);
      if (left <= 0) return ERROR_TIMEOUT;
      rel.tv_sec = left / 1000000000;
      rel.tv_nsec = left % 1000000000;
      pts = &rel;
    } else {
      rel.tv_sec = 1;  // wake now and then to notice a closed semaphore
      pts = &rel;
    }
    Futex(&r->posted, FUTEX_WAIT, 0, pts);
  }
  return NO_ERROR;
}

}  // extern "C"
