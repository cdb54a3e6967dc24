/*
 * proc.cpp: threads and the process. DosSleep, DosCreateThread (with a stack of at least the
 * size asked for, raised to the platform's minimum), DosResumeThread, DosWaitThread, DosExit,
 * the exit list (DosExitList), DosBeep, DosScanEnv and DosQuerySysInfo.
 *
 * Thread ids are the Linux thread ids, the same that WinQueryWindowProcess reports. The exit list
 * runs when the process ends through DosExit(EXIT_PROCESS) or through exit() (a return from
 * main); DosExit then ends the process at once with _exit, so that no static destructor runs
 * while other threads still use what it destroys.
 */
#include "dosint.h"

#include "bsedos.h"
#include "plat.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/sysinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace {

// Enough for the library's own calls (the desktop connection, formatting, the C++ runtime);
// sanitizer builds need several times more.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMinStack = 4u << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kMinStack = 4u << 20;
#else
constexpr size_t kMinStack = 1u << 20;
#endif
#else
constexpr size_t kMinStack = 1u << 20;
#endif

struct ThreadRec {
  bool resumed = false;
  bool ended = false;
};

std::mutex g_threadLock;
std::condition_variable &g_threadCv = *new std::condition_variable;  // waited on until the end
// Threads of DosCreateThread not yet waited for. The tables here are never destroyed: threads
// and exit routines may use them while the process ends.
std::map<TID, ThreadRec> &g_threads = *new std::map<TID, ThreadRec>;

struct StartBlock {
  PFNTHREAD pfn;
  ULONG_PTR param;
  bool suspended;
  TID tid = 0;
};

// Marks the thread ended however it leaves: by returning or through DosExit(EXIT_THREAD).
struct EndMark {
  TID tid;
  ~EndMark() {
    std::lock_guard<std::mutex> g(g_threadLock);
    auto it = g_threads.find(tid);
    if (it != g_threads.end()) it->second.ended = true;
    g_threadCv.notify_all();
  }
};

void *ThreadMain(void *arg) {
  auto *sb = static_cast<StartBlock *>(arg);
  PFNTHREAD pfn = sb->pfn;
  ULONG_PTR param = sb->param;
  TID tid = static_cast<TID>(gettid());
  {
    std::unique_lock<std::mutex> g(g_threadLock);
    g_threads[tid] = ThreadRec{!sb->suspended, false};  // a reused id starts afresh
    sb->tid = tid;  // the creator owns sb and goes on once it sees the id
    g_threadCv.notify_all();
    g_threadCv.wait(g, [tid] { return g_threads[tid].resumed; });
  }
  EndMark mark{tid};
  pfn(param);
  return nullptr;
}

struct ExitEntry {
  ULONG order;
  unsigned long seq;
  PFNEXITLIST pfn;
};

std::mutex g_exitLock;
std::vector<ExitEntry> &g_exitList = *new std::vector<ExitEntry>;
unsigned long g_exitSeq = 0;
bool g_exiting = false;
pid_t g_exitThread = 0;

// Runs the exit list once; a second caller on another thread waits for the process to end.
void RunExitList() {
  std::vector<ExitEntry> list;
  bool other = false;
  {
    std::lock_guard<std::mutex> g(g_exitLock);
    if (g_exiting && g_exitThread == gettid()) return;  // DosExit from inside an exit routine
    other = g_exiting;
    g_exiting = true;
    if (!other) {
      g_exitThread = gettid();
      list = g_exitList;
    }
  }
  if (other)
    for (;;) pause();  // the first thread to exit ends the process
  std::stable_sort(list.begin(), list.end(),
                   [](const ExitEntry &a, const ExitEntry &b) { return a.order < b.order; });
  for (const auto &e : list) e.pfn(TC_EXIT);
}

void AtExit() { RunExitList(); }

struct RegisterAtExit {
  RegisterAtExit() { atexit(AtExit); }
} g_registerAtExit;

}  // namespace

size_t dos::ThreadStackSize(ULONG requested) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t want = (static_cast<size_t>(requested) + page - 1) / page * page;
  return std::max(want, kMinStack);
}

namespace {

// The most a sleep spins before its deadline, in nanoseconds: the CPU a precise wake may cost.
constexpr int64_t kMaxSpinNs = 40000;

int64_t NowNs() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

// A thread that sleeps is timing something (the server's looks, the waits between attempts), so
// the sleep ends close to when it was asked to. The thread's first sleep sets its timer slack to
// 1 ns (the default lets a wake-up come 50 us late). What is left is the time the system takes
// to wake a thread: each thread keeps an estimate of it (a running mean of how late its
// wake-ups came), sleeps until that much before the deadline (at most kMaxSpinNs) and spins on
// the clock for the rest.
APIRET APIENTRY DosSleep(ULONG msec) {
  static thread_local bool precise = false;
  static thread_local int64_t lateNs = 20000;
  if (!precise) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    precise = true;
  }
  if (msec == 0) {
    sched_yield();
    return NO_ERROR;
  }
  int64_t deadline = NowNs() + static_cast<int64_t>(msec) * 1000000;
  int64_t wakeAt = deadline - std::min(kMaxSpinNs, lateNs + 5000);
  struct timespec ts {
    static_cast<time_t>(wakeAt / 1000000000), static_cast<long>(wakeAt % 1000000000)
  };
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {}
  int64_t now = NowNs();
  lateNs += (now - wakeAt - lateNs) / 4;
  while (now < deadline) {
#if defined(__x86_64__)
    __builtin_ia32_pause();
#endif
    now = NowNs();
  }
  return NO_ERROR;
}

APIRET APIENTRY DosCreateThread(PTID ptid, PFNTHREAD pfn, ULONG_PTR param, ULONG flag,
                                ULONG cbStack) {
  if (!ptid || !pfn || (flag & ~(CREATE_SUSPENDED | STACK_COMMITTED)))
    return ERROR_INVALID_PARAMETER;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, dos::ThreadStackSize(cbStack));
  StartBlock sb{pfn, param, (flag & CREATE_SUSPENDED) != 0};
  pthread_t th;
  int e = pthread_create(&th, &attr, ThreadMain, &sb);
  pthread_attr_destroy(&attr);
  if (e != 0) return ERROR_NOT_ENOUGH_MEMORY;
  std::unique_lock<std::mutex> g(g_threadLock);
  g_threadCv.wait(g, [&sb] { return sb.tid != 0; });
  *ptid = sb.tid;
  return NO_ERROR;
}

APIRET APIENTRY DosResumeThread(TID tid) {
  std::lock_guard<std::mutex> g(g_threadLock);
  auto it = g_threads.find(tid);
  if (it == g_threads.end()) return ERROR_INVALID_THREADID;
  it->second.resumed = true;
  g_threadCv.notify_all();
  return NO_ERROR;
}

APIRET APIENTRY DosWaitThread(PTID ptid, ULONG option) {
  if (!ptid || option > DCWW_NOWAIT) return ERROR_INVALID_PARAMETER;
  std::unique_lock<std::mutex> g(g_threadLock);
  TID self = static_cast<TID>(gettid());
  auto pick = [&]() -> std::map<TID, ThreadRec>::iterator {
    if (*ptid != 0) return g_threads.find(*ptid);
    for (auto it = g_threads.begin(); it != g_threads.end(); ++it)
      if (it->second.ended) return it;
    return g_threads.end();
  };
  if (*ptid == self) return ERROR_INVALID_THREADID;
  if (*ptid != 0 && g_threads.find(*ptid) == g_threads.end()) return ERROR_INVALID_THREADID;
  for (;;) {
    auto it = pick();
    if (it != g_threads.end() && it->second.ended) {
      *ptid = it->first;
      g_threads.erase(it);
      return NO_ERROR;
    }
    bool anyRunning = false;
    for (auto &t : g_threads) anyRunning |= (!t.second.ended && t.first != self);
    if (*ptid == 0 && !anyRunning) return ERROR_INVALID_THREADID;  // nothing left to wait for
    if (option == DCWW_NOWAIT) return ERROR_THREAD_NOT_TERMINATED;
    g_threadCv.wait(g);
  }
}

VOID APIENTRY DosExit(ULONG action, ULONG result) {
  if (action == EXIT_THREAD && gettid() != getpid()) pthread_exit(nullptr);
  // EXIT_PROCESS, or the first thread ending, which ends the process.
  RunExitList();
  fflush(nullptr);
  _exit(static_cast<int>(result & 0xff));
}

APIRET APIENTRY DosExitList(ULONG ordercode, PFNEXITLIST pfn) {
  ULONG fn = ordercode & 0xff;
  ULONG order = (ordercode >> 8) & 0xff;
  std::lock_guard<std::mutex> g(g_exitLock);
  switch (fn) {
    case EXLST_ADD:
    case EXLST_REMOVE: {
      if (!pfn || (ordercode & ~0xffffu)) return ERROR_INVALID_PARAMETER;
      if (g_exiting) return ERROR_INVALID_FUNCTION;
      auto it = std::find_if(g_exitList.begin(), g_exitList.end(),
                             [pfn](const ExitEntry &e) { return e.pfn == pfn; });
      if (fn == EXLST_REMOVE) {
        if (it == g_exitList.end()) return ERROR_INVALID_PARAMETER;
        g_exitList.erase(it);
      } else if (it != g_exitList.end()) {
        it->order = order;  // added again: only its order changes
      } else {
        g_exitList.push_back({order, g_exitSeq++, pfn});
      }
      return NO_ERROR;
    }
    case EXLST_EXIT:
      // An exit routine is done; the list goes on with the next one when it returns.
      return g_exiting ? NO_ERROR : ERROR_INVALID_FUNCTION;
    default: return ERROR_INVALID_FUNCTION;
  }
}

APIRET APIENTRY DosBeep(ULONG frequency, ULONG duration) {
  if (frequency < 37 || frequency > 32767) return ERROR_INVALID_FREQUENCY;
  plat::LogEvent("DosBeep " + std::to_string(frequency) + " " + std::to_string(duration));
  DosSleep(duration);
  return NO_ERROR;
}

APIRET APIENTRY DosScanEnv(PCSZ pszName, PCSZ *ppszValue) {
  if (!pszName || !ppszValue) return ERROR_INVALID_PARAMETER;
  const char *v = getenv(pszName);
  if (!v) return ERROR_ENVVAR_NOT_FOUND;
  *ppszValue = v;
  return NO_ERROR;
}

APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
  if (iStart < 1 || iLast > QSV_LAST || iStart > iLast || !pBuf) return ERROR_INVALID_PARAMETER;
  if (cbBuf < (iLast - iStart + 1) * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
  struct sysinfo si {};
  sysinfo(&si);
  auto mem = [&si](unsigned long units) {
    unsigned long long v = static_cast<unsigned long long>(units) * si.mem_unit;
    return static_cast<ULONG>(std::min<unsigned long long>(v, 0xffffffffull));
  };
  struct timespec mono;
  clock_gettime(CLOCK_MONOTONIC, &mono);
  time_t now = time(nullptr);
  auto *out = static_cast<ULONG *>(pBuf);
  for (ULONG i = iStart; i <= iLast; ++i) {
    ULONG v = 0;
    switch (i) {
      case QSV_MAX_PATH_LENGTH: v = 260; break;
      case QSV_MAX_TEXT_SESSIONS: v = 16; break;
      case QSV_MAX_PM_SESSIONS: v = 16; break;
      case QSV_MAX_VDM_SESSIONS: v = 0; break;
      case QSV_BOOT_DRIVE: v = 3; break; /* C: */
      case QSV_DYN_PRI_VARIATION: v = 1; break;
      case QSV_MAX_WAIT: v = 3; break;
      case QSV_MIN_SLICE: v = 32; break;
      case QSV_MAX_SLICE: v = 248; break;
      case QSV_PAGE_SIZE: v = static_cast<ULONG>(sysconf(_SC_PAGESIZE)); break;
      case QSV_VERSION_MAJOR: v = 20; break;
      case QSV_VERSION_MINOR: v = 45; break;
      case QSV_VERSION_REVISION: v = 0; break;
      case QSV_MS_COUNT:
        v = static_cast<ULONG>(static_cast<unsigned long long>(mono.tv_sec) * 1000u +
                               static_cast<unsigned long long>(mono.tv_nsec) / 1000000u);
        break;
      case QSV_TIME_LOW: v = static_cast<ULONG>(static_cast<unsigned long long>(now)); break;
      case QSV_TIME_HIGH: v = static_cast<ULONG>(static_cast<unsigned long long>(now) >> 32); break;
      case QSV_TOTPHYSMEM: v = mem(si.totalram); break;
      case QSV_TOTRESMEM: v = 0; break;
      case QSV_TOTAVAILMEM: v = mem(si.freeram); break;
      case QSV_MAXPRMEM: v = mem(si.freeram); break;
      case QSV_MAXSHMEM: v = mem(si.freeram); break;
      case QSV_TIMER_INTERVAL: v = 10; break; /* tenths of a millisecond */
      case QSV_MAX_COMP_LENGTH: v = 255; break;
    }
    out[i - iStart] = v;
  }
  return NO_ERROR;
}
