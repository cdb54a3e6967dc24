/*
 * desktop.h: the state of one running desktop inside the daemon: the settings, the shared
 * window table it writes, the registry of connected programs and queues, the arena book-keeping
 * and the semaphores, and the operations on the window tree. The event loop (server.cpp) calls
 * these after it has checked the request; tree.cpp and arena.cpp implement them.
 */
#ifndef PMDESK_DESKTOP_H
#define PMDESK_DESKTOP_H

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "deskproto.h"
#include "wintable.h"

namespace pmdesk {

namespace proto = plat::proto;

class Input;

struct Settings {
  std::string name = "default";
  int screenX = 1024, screenY = 768;
  int depth = 24;  // bits per pel of the screen: 8, 16 or 24
  int dblclk = 500;
  int codepage = 850;
  std::string keyboard = "us";
  std::string drives = "C=/";
  std::string lockFile;
  std::string eventLog;
  std::vector<std::pair<std::string, std::string>> extra;  // --set key=value
};

// pmdesk --screenshot: the screen of desktop `name` (or where window `hwnd` is, when not null)
// as a PNG file; the exit code.
int Screenshot(const std::string &name, const std::string &file, const char *hwnd);

// Parses "key=value" into s; returns an error text or "".
std::string ApplySetting(Settings &s, const std::string &key, const std::string &value);
// Reads a settings file (a regular file of at most 1 MiB) into text; applies its lines (KEY=VALUE,
// '#' starts a comment line). Both return an error text, or "" on success.
std::string ReadSettingsFile(const std::string &path, std::string &text);
std::string ApplySettingsText(Settings &s, const std::string &text);

struct Client {
  int fd = -1;
  uint32_t kind = 0;  // proto::Kind, 0 before HELLO
  uint32_t pid = 0, tid = 0;
  uint32_t hmq = 0;  // queue connections
};

struct ArenaObj {
  uint32_t size = 0;
  uint32_t flags = 0;
  std::string name;               // upper-cased, empty when unnamed
  std::multiset<uint32_t> users;  // processes that have it (one entry per get/alloc)
};

struct SemObj {
  std::string name;
  bool shared = false;
  std::map<uint32_t, int> opens;  // pid -> open count
};

// One format's data on the clipboard.
struct ClipItem {
  uint32_t data = 0;   // arena address (CFI_POINTER) or handle (CFI_HANDLE)
  uint32_t flags = 0;  // CFI_ bits
};

struct Clipboard {
  bool open = false;
  uint32_t pid = 0, tid = 0;           // the opener
  uint32_t owner = 0;                  // WinSetClipbrdOwner; told on empty
  std::map<uint32_t, ClipItem> items;  // format -> data
};

struct LockState {
  bool locked = false;
  uint32_t window = 0;   // the shell's lock window
  int failures = 0;      // wrong passwords in a row
  uint64_t nextTry = 0;  // ms of the steady clock before which a try is refused
};

class Desktop {
 public:
  explicit Desktop(const Settings &s) : set_(s) {}
  bool Init(std::string &err);  // table, arena, desktop and object windows
  plat::Table *table() { return t_; }
  int tableFd() const { return tableFd_; }
  int arenaFd() const { return arenaFd_; }
  const Settings &settings() const { return set_; }

  // ---- tree (tree.cpp); every function expects handles already checked with Valid() ----
  bool Valid(uint32_t h) const { return plat::RecOf(t_, h) != nullptr; }
  plat::WinRec &Rec(uint32_t h) { return t_->wins[plat::SlotOf(h)]; }
  uint32_t Create(const proto::CreateReq &rq, const char *text, uint32_t len, const Client &owner,
                  int32_t &err);
  void Destroy(uint32_t h, proto::FocusChange &fc);
  int32_t SetPos(const proto::SetPosReq &rq, proto::PosReply &rep);
  int32_t SetBits(uint32_t h, int32_t index, uint32_t data, uint32_t mask, uint32_t &oldv,
                  uint32_t &newv, proto::FocusChange &fc);
  void SetText(uint32_t h, const char *text, uint32_t len);
  std::string Text(uint32_t h);
  int32_t SetWords(const proto::SetWordsReq &rq);
  int32_t SetParent(uint32_t h, uint32_t parent, proto::FocusChange &fc);
  int32_t SetOwner(uint32_t h, uint32_t owner);
  int32_t Activate(uint32_t h, proto::FocusChange &fc);
  int32_t Focus(uint32_t h, proto::FocusChange &fc);
  void SetPointerPos(int32_t x, int32_t y);     // kept on the screen (OnScreen)
  void OnScreen(int32_t &x, int32_t &y) const;  // the nearest point of the screen
  void SetPointer(uint32_t hptr);
  void SetCapture(uint32_t h);
  void ClaimDesktop(const Client &c);
  // Marks a top-level window of the queue that owns the desktop window as bottom-most: it stays
  // below its siblings, so HWND_BOTTOM and a deactivation put another window just above it.
  int32_t SetBottomMost(uint32_t h, const Client &c);
  // The shell (process pid) has set up the desktop: it owns the desktop window and has marked
  // its folder bottom-most.
  bool ShellReady(uint32_t pid) const { return t_->hdr.shellPid == pid && !bottomMost_.empty(); }
  // Destroys the queue's windows, frees its record; `shown` becomes the screen rectangle
  // (left, bottom, right, top) that its shown top-level windows covered (empty: none).
  void DropQueue(uint32_t hmq, int32_t shown[4]);
  uint32_t AddQueue(const Client &c, const char *addr, uint32_t addrLen);

  // ---- arena and semaphores (arena.cpp) ----
  int32_t Alloc(uint32_t pid, uint32_t size, uint32_t flags, const std::string &name,
                uint32_t &addr);
  int32_t GetNamed(uint32_t pid, const std::string &name, uint32_t &addr);
  int32_t Get(uint32_t pid, uint32_t addr);
  int32_t Give(uint32_t pid, uint32_t addr, uint32_t toPid);
  int32_t Free(uint32_t pid, uint32_t addr);
  int32_t Query(uint32_t pid, uint32_t addr, uint32_t &size, uint32_t &flags);
  int32_t SemCreate(uint32_t pid, const std::string &name, uint32_t flags, bool posted,
                    uint32_t &hev);
  int32_t SemOpen(uint32_t pid, const std::string &name, uint32_t hev, uint32_t &out);
  int32_t SemClose(uint32_t pid, uint32_t hev);
  void DropProcess(uint32_t pid);  // releases what the process held
  // clipboard.cpp: the clipboard (requests of its opener, a thread tid of the caller) and the lock
  int32_t ClipOpen(const Client &c, uint32_t tid);
  int32_t ClipClose(const Client &c, uint32_t tid);
  int32_t ClipEmpty(const Client &c, uint32_t tid, uint32_t &owner);
  int32_t ClipSet(const Client &c, const proto::ClipReq &rq);
  int32_t ClipQuery(const Client &c, uint32_t tid, uint32_t fmt, uint32_t &data,
                    uint32_t &flags) const;
  uint32_t ClipNextFormat(uint32_t fmt) const;
  int32_t ClipSetOwner(const Client &c, uint32_t tid, uint32_t hwnd);
  uint32_t ClipOwner() const { return clip_.owner; }
  int32_t Lock(uint32_t h, const Client &c);
  int32_t Unlock(const Client &c, const std::string &password, uint32_t &window, uint32_t &waitMs);
  bool Locked() const { return lock_.locked; }
  uint32_t LockWindow() const { return lock_.window; }
  void KeepLockOnTop();  // after every change: the lock window back on top
  bool ProcessKnown(uint32_t pid) const { return processes_.count(pid) != 0; }
  void AddProcess(uint32_t pid) { processes_[pid]++; }
  void RemoveProcess(uint32_t pid);

  // ---- for the system input queue (input.cpp) ----
  Input *input = nullptr;
  bool IsVisible(uint32_t h) const { return Visible(h); }
  uint32_t TopLevel(uint32_t h) const { return TopLevelOf(h); }
  void SetPhysKey(uint8_t scan, uint8_t state);  // the table's physKeys
  void SetHookMask(uint32_t mask);               // the table's hooks
  int64_t Clock() const;                         // WinGetCurrentTime's clock, ms

  // ---- event log ----
  // Keeps the last kMaxEvents lines; a line's text is cut to kMaxEventText bytes, so that no
  // program can make the log hold more than about 4 MiB.
  static constexpr size_t kMaxEvents = 1000;
  static constexpr size_t kMaxEventText = 4096;
  void Log(uint32_t pid, const std::string &line);
  std::string Events() const;

 private:
  void BeginWrite() { t_->hdr.seq.fetch_add(1, std::memory_order_acq_rel); }
  void EndWrite() { t_->hdr.seq.fetch_add(1, std::memory_order_release); }
  friend struct WriteScope;

  uint32_t NewHandle();
  void Unlink(plat::WinRec &r);
  void LinkTop(plat::WinRec &parent, plat::WinRec &r);
  void LinkBottom(plat::WinRec &parent, plat::WinRec &r);
  void LinkBelow(plat::WinRec &sibling, plat::WinRec &r);
  void DestroyTree(uint32_t h);
  uint32_t TopLevelOf(uint32_t h) const;
  bool IsDescendant(uint32_t h, uint32_t ancestor) const;
  void Raise(uint32_t top);
  void ActivateInner(uint32_t top, uint32_t focus);
  void FixFocusAfterLoss(proto::FocusChange &fc);
  void StoreText(plat::WinRec &r, const char *text, uint32_t len);
  bool Visible(uint32_t h) const;
  void KeepBottomMost();  // after every change: the marked windows back down
  bool IsOpener(const Client &c, uint32_t tid) const;
  void ClipRelease(const ClipItem &item);
  void ClipDropProcess(uint32_t pid);
  bool ClipReadable(uint32_t pid, uint32_t base) const;  // clipboard data its opener reads
  std::string LockPassword() const;                      // "" when none is set

  Settings set_;
  plat::Table *t_ = nullptr;
  int tableFd_ = -1, arenaFd_ = -1;
  uint32_t serial_[plat::kMaxWindows] = {};
  uint32_t nextSlot_ = 3;
  uint32_t queueSerial_[plat::kMaxQueues] = {};
  std::unordered_map<uint32_t, std::string> longText_;  // texts longer than the record holds
  std::map<uint32_t, int> processes_;                   // pid -> connections
  std::vector<uint32_t> bottomMost_;                    // marked windows, lowest last
  // arena
  std::map<uint32_t, uint32_t> free_;  // offset -> bytes
  std::map<uint32_t, ArenaObj> objs_;  // address -> object
  std::map<uint32_t, SemObj> sems_;    // record index -> semaphore
  uint32_t nextSem_ = 1;
  std::deque<std::string> events_;
  int cascade_ = 0;
  Clipboard clip_;
  LockState lock_;

 public:
  int NextCascade() { return cascade_++ % 8; }
};

// The daemon's loop: accepts programs on listener, reads and checks requests, answers them.
// The desktop is ready once the shell (shellPid, if > 0) has set it up, or has ended, or after
// kShellWaitMs: then "ready\n" goes to readyFd (if >= 0) and startExec (if given) starts the
// program of --exec, whose pid lands in execPid. Returns when a stop signal arrives on sigfd,
// or when that program has ended; exitCode is then its exit code (128 + signal if killed).
constexpr int kShellWaitMs = 10000;
int RunServer(Desktop &d, int listener, int sigfd, int readyFd, pid_t shellPid,
              pid_t (*startExec)(void *), void *execArg, pid_t &execPid, int &exitCode);

// Ends process group pg (when pg > 0): SIGTERM, then SIGKILL to what is left after a grace of
// half a second; returns as soon as the group is gone (group.cpp).
void EndGroup(pid_t pg);

}  // namespace pmdesk

#endif
