/*
 * hooks.cpp: the table of system-wide hooks and the hook process (see hooks.h).
 */
#include "hooks.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "bseerr.h"
#include "desktop.h"
#include "pmwin.h"

namespace pmdesk {

using plat::hookhost::HookAnswer;
using plat::hookhost::HookCall;

namespace {
const char *TypeName(int type) {
  switch (type) {
    case HK_JOURNALPLAYBACK: return "HK_JOURNALPLAYBACK";
    case HK_JOURNALRECORD: return "HK_JOURNALRECORD";
    default: return "hook";
  }
}
}  // namespace

Hooks::~Hooks() { Stop(); }

int32_t Hooks::Set(int type, const std::string &path, uint64_t offset, uint32_t pid) {
  if (type != HK_JOURNALPLAYBACK && type != HK_JOURNALRECORD) return PMERR_INVALID_PARAMETERS;
  if (path.empty() || path.size() >= plat::hookhost::kPathMax || path[0] != '/')
    return PMERR_INVALID_PARAMETERS;
  // One journal playback at a time: while a process's playback hook is installed, another
  // process's is refused (the first one's records keep playing); the owner may install again.
  if (type == HK_JOURNALPLAYBACK)
    if (const Hook *cur = Find(HK_JOURNALPLAYBACK); cur && cur->pid != pid) return PMERR_HOOK_BUSY;
  // The same procedure installed again moves to the front, as one hook.
  Release(type, path, offset);
  Hook h;
  h.type = type;
  h.path = path;
  h.offset = offset;
  h.pid = pid;
  h.id = nextId_++;
  hooks_.push_back(h);
  Publish();
  return 0;
}

int32_t Hooks::Release(int type, const std::string &path, uint64_t offset) {
  auto it = std::find_if(hooks_.begin(), hooks_.end(), [&](const Hook &h) {
    return h.type == type && h.path == path && h.offset == offset;
  });
  if (it == hooks_.end()) return PMERR_INVALID_PARAMETERS;
  hooks_.erase(it);
  Publish();
  return 0;
}

void Hooks::ReleaseOf(uint32_t pid) {
  size_t before = hooks_.size();
  hooks_.erase(
      std::remove_if(hooks_.begin(), hooks_.end(), [&](const Hook &h) { return h.pid == pid; }),
      hooks_.end());
  if (hooks_.size() != before) Publish();
}

const Hook *Hooks::Find(int type) const {
  for (auto it = hooks_.rbegin(); it != hooks_.rend(); ++it)
    if (it->type == type) return &*it;
  return nullptr;
}

bool Hooks::Installed(uint32_t id) const {
  return std::any_of(hooks_.begin(), hooks_.end(), [&](const Hook &h) { return h.id == id; });
}

void Hooks::Publish() {
  uint32_t mask = 0;
  for (const Hook &h : hooks_) mask |= 1u << h.type;
  d_.SetHookMask(mask);
}

bool Hooks::Start() {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return false;
  pid_t p = fork();
  if (p < 0) {
    close(sv[0]);
    close(sv[1]);
    return false;
  }
  if (p == 0) {
    dup2(sv[1], plat::hookhost::kFd);  // dup2 clears close-on-exec
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);  // the daemon's signals are blocked for its signalfd
    signal(SIGPIPE, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("PMDESK", d_.settings().name.c_str(), 1);
    setpgid(0, 0);
    execl(hostPath_.c_str(), "pmhookhost", (char *)nullptr);
    _exit(127);
  }
  close(sv[1]);
  fcntl(sv[0], F_SETFL, O_NONBLOCK);
  fd_ = sv[0];
  pid_ = p;
  return true;
}

void Hooks::Stop() {
  if (pid_ > 0) kill(pid_, SIGKILL);  // reaped by the loop's SIGCHLD handling
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  pid_ = -1;
}

void Hooks::Call(const Hook &h, uint32_t skip, const QMSG32 &msg, Done done) {
  Pending p;
  p.hookId = h.id;
  p.hook = h;
  p.call = HookCall{};
  p.call.type = h.type;
  p.call.skip = skip;
  p.call.offset = h.offset;
  p.call.msg = msg;
  memcpy(p.call.path, h.path.c_str(), h.path.size() + 1);
  p.done = std::move(done);
  calls_.push_back(std::move(p));
  SendNext();
}

void Hooks::SendNext() {
  while (!calls_.empty() && !calls_.front().sent) {
    Pending &p = calls_.front();
    if (!Installed(p.hookId)) {  // released while waiting its turn
      Done done = std::move(p.done);
      calls_.pop_front();
      HookAnswer a{};
      if (done) done(false, a);
      continue;
    }
    if (fd_ < 0 && !Start()) {
      Fail("the hook process cannot be started");
      continue;
    }
    p.call.seq = seq_++;
    p.deadline = d_.Clock() + kHookCallMs;
    if (send(fd_, &p.call, sizeof p.call, MSG_NOSIGNAL | MSG_DONTWAIT) != (ssize_t)sizeof p.call) {
      Stop();
      Fail("the hook process does not take calls");
      continue;
    }
    p.sent = true;
  }
}

void Hooks::Fail(const char *why) {
  if (calls_.empty()) return;
  Pending p = std::move(calls_.front());
  calls_.pop_front();
  if (Installed(p.hookId)) {
    Release(p.hook.type, p.hook.path, p.hook.offset);
    d_.Log(0, std::string(TypeName(p.hook.type)) + " " + p.hook.path + " released: " + why);
  }
  HookAnswer a{};
  if (p.done) p.done(false, a);
  SendNext();
}

void Hooks::Readable() {
  for (;;) {
    HookAnswer a;
    ssize_t n = recv(fd_, &a, sizeof a, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n != (ssize_t)sizeof a) {
      Stop();
      Fail("its procedure crashed the hook process");
      return;
    }
    if (calls_.empty() || !calls_.front().sent || a.seq != calls_.front().call.seq) continue;
    Pending p = std::move(calls_.front());
    calls_.pop_front();
    if (a.err) {
      if (Installed(p.hookId)) {
        Release(p.hook.type, p.hook.path, p.hook.offset);
        d_.Log(0, std::string(TypeName(p.hook.type)) + " " + p.hook.path +
                      " released: the module cannot be loaded");
      }
      if (p.done) p.done(false, a);
    } else if (p.done) {
      p.done(true, a);
    }
    SendNext();
    if (fd_ < 0) return;
  }
}

int Hooks::WaitMs(int64_t now) const {
  if (calls_.empty() || !calls_.front().sent) return -1;
  int64_t w = calls_.front().deadline - now;
  return w < 0 ? 0 : (int)w;
}

void Hooks::Tick(int64_t now) {
  if (!calls_.empty() && calls_.front().sent && now >= calls_.front().deadline) {
    Stop();
    char why[80];
    snprintf(why, sizeof why, "its procedure did not return within %d ms", kHookCallMs);
    Fail(why);
  }
}

}  // namespace pmdesk
