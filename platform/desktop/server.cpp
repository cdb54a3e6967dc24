// server.cpp: the daemon's event loop. Listens on the desktop's abstract socket, accepts only
// programs of the same user, reads one request per packet, checks its size and its handles
// before anything is done, answers it, and drops a connection that breaks the protocol. A
// closed queue connection destroys the queue's windows; the last closed connection of a process
// releases the arena objects and semaphores it held. Signals (stop, children) arrive on a
// signalfd.

#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "arena.h"
#include "bsemem.h"
#include "desktop.h"
#include "pmwin.h"

namespace pmdesk {

namespace {

using namespace plat::proto;

// Every request the daemon takes: its record's size (exact, or at least that much when a text
// or name follows), and whether only a queue connection may send it. Checked before dispatch.
struct Rule {
  uint32_t op;
  uint32_t size;
  bool trailing;    // a text or name may follow the record
  bool queueOnly;
};

constexpr Rule kRules[] = {
    {HELLO,           sizeof(Hello),       false, false},
    {CREATE_WINDOW,   sizeof(CreateReq),   true,  true},
    {DESTROY_WINDOW,  sizeof(HwndReq),     false, false},
    {SET_POS,         sizeof(SetPosReq),   false, false},
    {SET_BITS,        sizeof(SetBitsReq),  false, false},
    {SET_TEXT,        sizeof(HwndReq),     true,  false},
    {GET_TEXT,        sizeof(HwndReq),     false, false},
    {SET_WORDS,       sizeof(SetWordsReq), false, false},
    {SET_PARENT,      sizeof(PairReq),     false, false},
    {SET_OWNER,       sizeof(PairReq),     false, false},
    {SET_ACTIVE,      sizeof(HwndReq),     false, false},
    {SET_FOCUS,       sizeof(HwndReq),     false, false},
    {SET_POINTER_POS, sizeof(PointReq),    false, false},
    {SET_POINTER,     sizeof(ValueReq),    false, false},
    {SET_CAPTURE,     sizeof(HwndReq),     false, false},
    {CLAIM_DESKTOP,   sizeof(Hdr),         false, true},
    {STOP_DESKTOP,    sizeof(Hdr),         false, false},
    {SET_BOTTOM_MOST, sizeof(HwndReq),     false, true},
    {NEXT_CASCADE,    sizeof(Hdr),         false, false},
    {LOG_EVENT,       sizeof(Hdr),         true,  false},
    {GET_EVENTS,      sizeof(Hdr),         false, false},
    {ARENA_ALLOC,     sizeof(ArenaReq),    true,  false},
    {ARENA_GET_NAMED, sizeof(ArenaReq),    true,  false},
    {ARENA_GET,       sizeof(ArenaReq),    true,  false},
    {ARENA_GIVE,      sizeof(ArenaReq),    true,  false},
    {ARENA_FREE,      sizeof(ArenaReq),    true,  false},
    {ARENA_QUERY,     sizeof(ArenaReq),    true,  false},
    {SEM_CREATE,      sizeof(SemReq),      true,  false},
    {SEM_OPEN,        sizeof(SemReq),      true,  false},
    {SEM_CLOSE,       sizeof(SemReq),      true,  false},
    {SET_HOOK,        sizeof(Hdr),         true,  false},
    {RELEASE_HOOK,    sizeof(Hdr),         true,  false},
    {CLIPBOARD,       sizeof(Hdr),         true,  false},
    {PAINT,           sizeof(Hdr),         true,  false},
    {INPUT,           sizeof(Hdr),         true,  false},
};

// The rule of a request, or nullptr when the request breaks the protocol.
const Rule *Check(const Client &c, const Hdr &h, size_t n) {
  if (h.len != n) return nullptr;
  if (c.kind == 0 ? h.op != HELLO : h.op == HELLO) return nullptr;
  for (const Rule &r : kRules) {
    if (r.op != h.op) continue;
    if (r.trailing ? n < r.size : n != r.size) return nullptr;
    if (r.queueOnly && c.kind != kQueue) return nullptr;
    return &r;
  }
  return nullptr;
}

struct Loop {
  Desktop &d;
  int ep = -1;
  int listener = -1;
  std::unordered_map<int, Client> clients;
  bool stopAsked = false;
  std::vector<char> buf = std::vector<char>(kMaxPacket + 16);
  std::vector<char> out = std::vector<char>(kMaxPacket + 16);

  explicit Loop(Desktop &dd) : d(dd) {}

  void Drop(int fd, const char *why) {
    auto it = clients.find(fd);
    if (it == clients.end()) return;
    Client c = it->second;
    clients.erase(it);
    epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    if (why) fprintf(stderr, "pmdesk: dropped pid %u: %s\n", c.pid, why);
    if (c.kind == kQueue && c.hmq) d.DropQueue(c.hmq);
    if (c.kind) d.RemoveProcess(c.pid);
  }

  bool Send(int fd, const void *p, size_t n, const int *fds = nullptr, int nfds = 0) {
    msghdr mh{};
    iovec iov{const_cast<void *>(p), n};
    mh.msg_iov = &iov;
    mh.msg_iovlen = 1;
    alignas(cmsghdr) char cbuf[CMSG_SPACE(2 * sizeof(int))];
    if (nfds) {
      mh.msg_control = cbuf;
      mh.msg_controllen = CMSG_SPACE(nfds * sizeof(int));
      cmsghdr *cm = CMSG_FIRSTHDR(&mh);
      cm->cmsg_level = SOL_SOCKET;
      cm->cmsg_type = SCM_RIGHTS;
      cm->cmsg_len = CMSG_LEN(nfds * sizeof(int));
      memcpy(CMSG_DATA(cm), fds, nfds * sizeof(int));
    }
    ssize_t w = sendmsg(fd, &mh, MSG_DONTWAIT | MSG_NOSIGNAL);
    return w == (ssize_t)n;
  }

  // Simple answer: error code and values.
  bool Answer(int fd, uint32_t op, int32_t err, uint32_t v = 0, uint32_t v2 = 0) {
    Reply r{{op, sizeof(Reply)}, err, v, v2, 0};
    return Send(fd, &r, sizeof r);
  }

  bool AnswerText(int fd, uint32_t op, int32_t err, const std::string &text) {
    size_t n = text.size() > kMaxText ? kMaxText : text.size();
    Reply *r = reinterpret_cast<Reply *>(out.data());
    *r = Reply{{op, (uint32_t)(sizeof(Reply) + n)}, err, (uint32_t)text.size(), 0, 0};
    memcpy(out.data() + sizeof(Reply), text.data(), n);
    return Send(fd, out.data(), sizeof(Reply) + n);
  }

  // A request's trailing name: at most kNameMax-1 bytes, no NUL inside.
  static bool Name(const char *p, size_t n, std::string &s) {
    if (n >= kNameMax || memchr(p, 0, n)) return false;
    s.assign(p, n);
    return true;
  }

  // Real handle for a request field: the pseudo handles of the desktop and object window
  // are accepted wherever a window is expected.
  uint32_t Real(uint32_t h) {
    if (h == HWND_DESKTOP) return d.table()->hdr.desktop;
    if (h == HWND_OBJECT) return d.table()->hdr.object;
    return h;
  }

  void Accept() {
    for (;;) {
      int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;
      ucred cr{};
      socklen_t cl = sizeof cr;
      if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cr, &cl) || cr.uid != getuid()) {
        close(fd);
        continue;
      }
      int sz = 1 << 20;
      setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sz, sizeof sz);
      Client c;
      c.fd = fd;
      c.pid = (uint32_t)cr.pid;
      clients[fd] = c;
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP;
      ev.data.fd = fd;
      epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
    }
  }

  // Answers one request. Returns false when the client must be dropped (protocol violation):
  // Check() has then refused its size, its operation or its connection.
  bool Handle(Client &c, const char *p, size_t n) {
    if (n < sizeof(Hdr)) return false;
    Hdr h;
    memcpy(&h, p, sizeof h);
    if (!Check(c, h, n)) return false;
    switch (h.op) {
      case HELLO: {
        Hello m;
        memcpy(&m, p, sizeof m);
        if (m.kind != kProcess && m.kind != kQueue) return false;
        if (m.pid != c.pid) return false;   // a program speaks for itself only
        c.kind = m.kind;
        c.tid = m.tid;
        d.AddProcess(c.pid);
        HelloReply r{};
        r.r.h = {HELLO, sizeof r};
        r.tableBytes = plat::kTableBytes;
        r.arenaBase = plat::kArenaBase;
        r.arenaBytes = plat::kArenaBytes;
        if (m.kind == kQueue) {
          if (m.addrLen == 0 || m.addrLen > sizeof m.addr || m.addr[0] != 0) return false;
          c.hmq = d.AddQueue(c, m.addr, m.addrLen);
          if (!c.hmq) r.r.err = PMERR_INVALID_HMQ;
          r.r.value = c.hmq;
          return Send(c.fd, &r, sizeof r);
        }
        int fds[2] = {d.tableFd(), d.arenaFd()};
        return Send(c.fd, &r, sizeof r, fds, 2);
      }
      case CREATE_WINDOW: {
        CreateReq rq;
        memcpy(&rq, p, sizeof rq);
        rq.parent = Real(rq.parent);
        if (!memchr(rq.cls, 0, sizeof rq.cls)) return false;
        int32_t err = 0;
        uint32_t hw = d.Create(rq, p + sizeof rq, (uint32_t)(n - sizeof rq), c, err);
        return Answer(c.fd, h.op, err, hw);
      }
      case DESTROY_WINDOW: case SET_ACTIVE: case SET_FOCUS: case SET_CAPTURE: case GET_TEXT: {
        HwndReq rq;
        memcpy(&rq, p, sizeof rq);
        uint32_t hw = Real(rq.hwnd);
        bool okNull = h.op == SET_FOCUS || h.op == SET_CAPTURE;
        if (!(okNull && hw == 0) && !d.Valid(hw)) return Answer(c.fd, h.op, PMERR_INVALID_HWND);
        FocusReply fr{};
        fr.r.h = {h.op, sizeof fr};
        switch (h.op) {
          case DESTROY_WINDOW:
            if (hw == d.table()->hdr.desktop || hw == d.table()->hdr.object)
              return Answer(c.fd, h.op, PMERR_INVALID_HWND);
            d.Destroy(hw, fr.fc);
            break;
          case SET_ACTIVE: fr.r.err = d.Activate(hw, fr.fc); break;
          case SET_FOCUS: fr.r.err = d.Focus(hw, fr.fc); break;
          case SET_CAPTURE: d.SetCapture(hw); break;
          case GET_TEXT: return AnswerText(c.fd, h.op, 0, d.Text(hw));
        }
        return Send(c.fd, &fr, sizeof fr);
      }
      case SET_POS: {
        SetPosReq rq;
        memcpy(&rq, p, sizeof rq);
        rq.hwnd = Real(rq.hwnd);
        if (!d.Valid(rq.hwnd)) return Answer(c.fd, h.op, PMERR_INVALID_HWND);
        PosReply r{};
        r.r.h = {h.op, sizeof r};
        r.r.err = d.SetPos(rq, r);
        return Send(c.fd, &r, sizeof r);
      }
      case SET_BITS: {
        SetBitsReq rq;
        memcpy(&rq, p, sizeof rq);
        rq.hwnd = Real(rq.hwnd);
        if (!d.Valid(rq.hwnd)) return Answer(c.fd, h.op, PMERR_INVALID_HWND);
        FocusReply r{};
        r.r.h = {h.op, sizeof r};
        r.r.err = d.SetBits(rq.hwnd, rq.index, rq.data, rq.mask, r.r.value, r.r.value2, r.fc);
        return Send(c.fd, &r, sizeof r);
      }
      case SET_TEXT: {
        HwndReq rq;
        memcpy(&rq, p, sizeof rq);
        rq.hwnd = Real(rq.hwnd);
        if (!d.Valid(rq.hwnd)) return Answer(c.fd, h.op, PMERR_INVALID_HWND);
        d.SetText(rq.hwnd, p + sizeof rq, (uint32_t)(n - sizeof rq));
        return Answer(c.fd, h.op, 0);
      }
      case SET_WORDS: {
        SetWordsReq rq;
        memcpy(&rq, p, sizeof rq);
        if (!d.Valid(rq.hwnd)) return Answer(c.fd, h.op, PMERR_INVALID_HWND);
        return Answer(c.fd, h.op, d.SetWords(rq));
      }
      case SET_PARENT: case SET_OWNER: {
        PairReq rq;
        memcpy(&rq, p, sizeof rq);
        rq.hwnd = Real(rq.hwnd);
        rq.other = Real(rq.other);
        if (!d.Valid(rq.hwnd)) return Answer(c.fd, h.op, PMERR_INVALID_HWND);
        if (h.op == SET_OWNER) {
          if (rq.other && !d.Valid(rq.other)) return Answer(c.fd, h.op, PMERR_INVALID_HWND);
          return Answer(c.fd, h.op, d.SetOwner(rq.hwnd, rq.other));
        }
        if (!d.Valid(rq.other)) return Answer(c.fd, h.op, PMERR_INVALID_HWND);
        FocusReply r{};
        r.r.h = {h.op, sizeof r};
        r.r.err = d.SetParent(rq.hwnd, rq.other, r.fc);
        return Send(c.fd, &r, sizeof r);
      }
      case SET_POINTER_POS: {
        PointReq rq;
        memcpy(&rq, p, sizeof rq);
        d.SetPointerPos(rq.x, rq.y);
        return Answer(c.fd, h.op, 0);
      }
      case SET_POINTER: {
        ValueReq rq;
        memcpy(&rq, p, sizeof rq);
        d.SetPointer(rq.value);
        return Answer(c.fd, h.op, 0);
      }
      case CLAIM_DESKTOP:
        d.ClaimDesktop(c);
        return Answer(c.fd, h.op, 0);
      case SET_BOTTOM_MOST: {
        HwndReq rq;
        memcpy(&rq, p, sizeof rq);
        if (!d.Valid(rq.hwnd)) return Answer(c.fd, h.op, PMERR_INVALID_HWND);
        return Answer(c.fd, h.op, d.SetBottomMost(rq.hwnd, c));
      }
      case NEXT_CASCADE:
        return Answer(c.fd, h.op, 0, (uint32_t)d.NextCascade());
      case STOP_DESKTOP:
        stopAsked = true;
        return Answer(c.fd, h.op, 0);
      case LOG_EVENT:
        d.Log(c.pid, std::string(p + sizeof(Hdr), n - sizeof(Hdr)));
        return Answer(c.fd, h.op, 0);
      case GET_EVENTS:
        return AnswerText(c.fd, h.op, 0, d.Events());
      case ARENA_ALLOC: case ARENA_GET_NAMED: case ARENA_GET: case ARENA_GIVE: case ARENA_FREE:
      case ARENA_QUERY: {
        ArenaReq rq;
        memcpy(&rq, p, sizeof rq);
        std::string name;
        if (!Name(p + sizeof rq, n - sizeof rq, name)) return Answer(c.fd, h.op, ERROR_INVALID_NAME);
        uint32_t addr = 0, v2 = 0;
        int32_t err;
        switch (h.op) {
          case ARENA_ALLOC: err = d.Alloc(c.pid, rq.size, rq.flags, name, addr); break;
          case ARENA_GET_NAMED: err = d.GetNamed(c.pid, name, addr); break;
          case ARENA_GET: err = d.Get(c.pid, rq.addr); break;
          case ARENA_GIVE: err = d.Give(c.pid, rq.addr, rq.pid); break;
          case ARENA_FREE: err = d.Free(c.pid, rq.addr); break;
          default: err = d.Query(c.pid, rq.addr, addr, v2); break;
        }
        return Answer(c.fd, h.op, err, addr, v2);
      }
      case SEM_CREATE: case SEM_OPEN: case SEM_CLOSE: {
        SemReq rq;
        memcpy(&rq, p, sizeof rq);
        std::string name;
        if (!Name(p + sizeof rq, n - sizeof rq, name)) return Answer(c.fd, h.op, ERROR_INVALID_NAME);
        uint32_t hev = 0;
        int32_t err;
        if (h.op == SEM_CREATE) err = d.SemCreate(c.pid, name, rq.flags, rq.state != 0, hev);
        else if (h.op == SEM_OPEN) err = d.SemOpen(c.pid, name, rq.hev, hev);
        else err = d.SemClose(c.pid, rq.hev);
        return Answer(c.fd, h.op, err, hev);
      }
      case SET_HOOK: case RELEASE_HOOK: case CLIPBOARD: case PAINT: case INPUT:
        return Answer(c.fd, h.op, PMERR_NOT_IMPLEMENTED);
      default:
        return false;
    }
  }

  void Readable(int fd) {
    auto it = clients.find(fd);
    if (it == clients.end()) return;
    for (int i = 0; i < 64; i++) {
      msghdr mh{};
      iovec iov{buf.data(), kMaxPacket + 1};
      mh.msg_iov = &iov;
      mh.msg_iovlen = 1;
      alignas(cmsghdr) char cbuf[CMSG_SPACE(8 * sizeof(int))];
      mh.msg_control = cbuf;
      mh.msg_controllen = sizeof cbuf;
      ssize_t r = recvmsg(fd, &mh, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
      if (r < 0 && (errno == EAGAIN || errno == EINTR)) return;
      if (r <= 0) { Drop(fd, nullptr); return; }
      // no descriptors are accepted from programs
      for (cmsghdr *cm = CMSG_FIRSTHDR(&mh); cm; cm = CMSG_NXTHDR(&mh, cm)) {
        if (cm->cmsg_level == SOL_SOCKET && cm->cmsg_type == SCM_RIGHTS) {
          int nf = (int)((cm->cmsg_len - CMSG_LEN(0)) / sizeof(int));
          for (int k = 0; k < nf; k++) close(((int *)CMSG_DATA(cm))[k]);
          Drop(fd, "sent descriptors");
          return;
        }
      }
      if ((mh.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) || r > (ssize_t)kMaxPacket) {
        Drop(fd, "oversized packet");
        return;
      }
      Hdr hd{};
      if ((size_t)r >= sizeof hd) memcpy(&hd, buf.data(), sizeof hd);
      if ((size_t)r < sizeof hd || !Check(it->second, hd, (size_t)r)) {
        char why[80];
        snprintf(why, sizeof why, "protocol violation (request %u, %zd bytes)", hd.op, r);
        Drop(fd, why);
        return;
      }
      errno = 0;
      if (!Handle(it->second, buf.data(), (size_t)r)) {
        // A program that ended right after its request (its end of the connection is closed)
        // is no fault of its own; anything else broke the protocol.
        bool gone = errno == EPIPE || errno == ECONNRESET;
        char why[80];
        snprintf(why, sizeof why, "protocol violation (request %u)", hd.op);
        Drop(fd, gone ? nullptr : why);
        return;
      }
    }
  }
};

}  // namespace

int RunServer(Desktop &d, int listener, int sigfd, int readyFd, pid_t shellPid,
              pid_t (*startExec)(void *), void *execArg, pid_t &execPid, int &exitCode) {
  Loop L(d);
  L.listener = listener;
  L.ep = epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = listener;
  epoll_ctl(L.ep, EPOLL_CTL_ADD, listener, &ev);
  ev.data.fd = sigfd;
  epoll_ctl(L.ep, EPOLL_CTL_ADD, sigfd, &ev);
  // Programs see a desktop whose shell is in place: its folder and window list exist.
  bool ready = false;
  timespec t0;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  auto elapsedMs = [&] {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)(t.tv_sec - t0.tv_sec) * 1000 + (t.tv_nsec - t0.tv_nsec) / 1000000;
  };
  auto sayReady = [&] {
    ready = true;
    if (readyFd >= 0) {
      ssize_t w = write(readyFd, "ready\n", 6);
      (void)w;
      close(readyFd);
    }
    if (startExec) execPid = startExec(execArg);
  };
  if (shellPid <= 0) sayReady();
  exitCode = 0;
  for (;;) {
    if (!ready && (d.ShellReady((uint32_t)shellPid) || elapsedMs() >= kShellWaitMs)) sayReady();
    epoll_event evs[64];
    int wait = ready ? -1 : (int)std::max<int64_t>(1, std::min<int64_t>(100, kShellWaitMs - elapsedMs()));
    int n = epoll_wait(L.ep, evs, 64, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) { exitCode = 1; break; }
    bool stop = false;
    for (int i = 0; i < n; i++) {
      int fd = evs[i].data.fd;
      if (fd == listener) {
        L.Accept();
      } else if (fd == sigfd) {
        signalfd_siginfo si;
        while (read(sigfd, &si, sizeof si) == sizeof si) {
          if (si.ssi_signo == SIGCHLD) {
            int st;
            pid_t p;
            while ((p = waitpid(-1, &st, WNOHANG)) > 0) {
              if (p == shellPid && !ready) sayReady();   // the desktop goes on without a shell
              if (p == execPid && execPid > 0) {
                exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                stop = true;
              }
            }
          } else {
            exitCode = execPid > 0 ? 128 + (int)si.ssi_signo : 0;
            stop = true;
          }
        }
      } else if (evs[i].events & EPOLLIN) {
        L.Readable(fd);
      } else {
        L.Drop(fd, nullptr);
      }
    }
    if (stop || L.stopAsked) break;
  }
  std::vector<int> fds;
  for (auto &c : L.clients) fds.push_back(c.first);
  for (int fd : fds) close(fd);
  close(L.ep);
  return exitCode;
}

}  // namespace pmdesk
