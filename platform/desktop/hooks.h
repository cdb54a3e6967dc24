/*
 * hooks.h: the system-wide hooks of the desktop and the hook process that runs their
 * procedures. A hook is a procedure of a module, known by the module's path and its offset in
 * it. Calls go to the hook process one at a time and are answered asynchronously, so the daemon
 * serves every program (the hook's own WinReleaseHook among them) while a hook runs. A hook that
 * crashes the process, or does not answer within kHookCallMs, is released and the event log
 * says so; the process is started again for the next call.
 */
#ifndef PMDESK_HOOKS_H
#define PMDESK_HOOKS_H

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "hookhost.h"

namespace pmdesk {

class Desktop;

constexpr int kHookCallMs = 2000;

struct Hook {
  int type = 0;
  std::string path;
  uint64_t offset = 0;
  uint32_t pid = 0;  // the program that installed it
  uint32_t id = 0;   // the desktop's number for it
};

class Hooks {
 public:
  using Done = std::function<void(bool ok, const plat::hookhost::HookAnswer &)>;

  Hooks(Desktop &d, std::string hostPath) : d_(d), hostPath_(std::move(hostPath)) {}
  ~Hooks();

  int32_t Set(int type, const std::string &path, uint64_t offset, uint32_t pid);
  int32_t Release(int type, const std::string &path, uint64_t offset);
  void ReleaseOf(uint32_t pid);  // a program ended: its hooks go
  // The installed hook of a type (the most recent), or nullptr.
  const Hook *Find(int type) const;
  bool Installed(uint32_t id) const;

  // Queues a call of hook h; done runs with the answer, or ok = false when the hook failed
  // (crash, hang, or it could not be called; it has been released then).
  void Call(const Hook &h, uint32_t skip, const QMSG32 &msg, Done done);
  bool Busy() const { return !calls_.empty(); }

  int fd() const { return fd_; }  // watch for reading; -1 when no process runs
  void Readable();                // an answer (or the end of the process)
  int WaitMs(int64_t now) const;  // until the running call's deadline, -1 for none
  void Tick(int64_t now);         // ends a call that ran out of time

 private:
  struct Pending {
    uint32_t hookId;
    Hook hook;
    plat::hookhost::HookCall call;
    Done done;
    int64_t deadline = 0;
    bool sent = false;
  };
  bool Start();  // the hook process
  void Stop();
  void SendNext();
  void Fail(const char *why);  // the running call failed: release its hook
  void Publish();              // the table's hook mask

  Desktop &d_;
  std::string hostPath_;
  std::vector<Hook> hooks_;
  uint32_t nextId_ = 1, seq_ = 1;
  std::deque<Pending> calls_;
  int fd_ = -1;
  pid_t pid_ = -1;
};

}  // namespace pmdesk

#endif
