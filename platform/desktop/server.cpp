// server.cpp: the daemon's event loop. Listens on the desktop's abstract socket, accepts only
// programs of the same user, reads one request per packet, has it checked and answered
// (Serve, requests.cpp), and drops a connection that breaks the protocol. A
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

#include "desktop.h"
#include "input.h"
#include "peercred.h"
#include "requests.h"

namespace pmdesk {

namespace {

using namespace plat::proto;

struct Loop {
  Desktop &d;
  int ep = -1;
  int listener = -1;
  std::unordered_map<int, Client> clients;
  bool stopAsked = false;
  std::vector<char> buf = std::vector<char>(kMaxPacket + 16);

  explicit Loop(Desktop &dd) : d(dd) {}

  void Drop(int fd, const char *why) {
    auto it = clients.find(fd);
    if (it == clients.end()) return;
    Client c = it->second;
    clients.erase(it);
    epoll_ctl(ep, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    if (why) fprintf(stderr, "pmdesk: dropped pid %u: %s\n", c.pid, why);
    if (c.kind == kQueue && c.hmq) {
      int32_t shown[4];
      d.DropQueue(c.hmq, shown);
      if (shown[2] > shown[0] && shown[3] > shown[1]) ExposeOnDesktop(shown);
    }
    if (c.kind) {
      d.RemoveProcess(c.pid);
      if (!d.ProcessKnown(c.pid) && d.input) d.input->ProcessGone(c.pid);
    }
  }

  // What a program that ended showed is painted again: the queue that owns the desktop window
  // (the shell) gets the area and has every window there repaint its part.
  void ExposeOnDesktop(const int32_t r[4]) {
    plat::Table *t = d.table();
    uint32_t owner = t->wins[plat::SlotOf(t->hdr.desktop)].hmq;
    if (!owner) return;
    for (auto &[fd, c] : clients) {
      if (c.kind != kQueue || c.hmq != owner) continue;
      PeerMsg m{};
      m.h = {PEER_POST, sizeof m};
      m.hwnd = t->hdr.desktop;
      m.msg = kExposeMsg;
      m.mp1 = PackRect(r[0], r[1], r[2], r[3]);
      m.mp2 = kExposeScreen;
      SendPacket(fd, &m, sizeof m, nullptr, 0);
      return;
    }
  }

  void Accept() {
    for (;;) {
      int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;
      pid_t pid = 0;
      if (!plat::PeerIsSameUser(fd, &pid)) {
        close(fd);
        continue;
      }
      int sz = 1 << 20;
      setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sz, sizeof sz);
      Client c;
      c.fd = fd;
      c.pid = (uint32_t)pid;
      clients[fd] = c;
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP;
      ev.data.fd = fd;
      epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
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
      if (r <= 0) {
        Drop(fd, nullptr);
        return;
      }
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
      errno = 0;
      Served how = Serve(d, it->second, buf.data(), (size_t)r, stopAsked);
      if (how == Served::kRefused) {
        char why[80];
        snprintf(why, sizeof why, "protocol violation (request %u, %zd bytes)", hd.op, r);
        Drop(fd, why);
        return;
      }
      if (how == Served::kFailed) {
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
  if (d.input) {
    d.input->queueFd = [&L](uint32_t hmq) {
      for (auto &[fd, c] : L.clients)
        if (c.kind == kQueue && c.hmq == hmq) return fd;
      return -1;
    };
  }
  int hookFd = -1;  // the hook process's socket, as registered with epoll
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
    if (d.input) {
      d.input->Run();
      int hf = d.input->hooks().fd();
      if (hf != hookFd) {
        if (hookFd >= 0) epoll_ctl(L.ep, EPOLL_CTL_DEL, hookFd, nullptr);
        hookFd = hf;
        if (hookFd >= 0) {
          epoll_event hev{};
          hev.events = EPOLLIN | EPOLLRDHUP;
          hev.data.fd = hookFd;
          epoll_ctl(L.ep, EPOLL_CTL_ADD, hookFd, &hev);
        }
      }
    }
    epoll_event evs[64];
    int wait =
        ready ? -1 : (int)std::max<int64_t>(1, std::min<int64_t>(100, kShellWaitMs - elapsedMs()));
    if (d.input) {
      int iw = d.input->WaitMs();
      if (iw >= 0 && (wait < 0 || iw < wait)) wait = iw;
    }
    int n = epoll_wait(L.ep, evs, 64, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      exitCode = 1;
      break;
    }
    bool stop = false;
    for (int i = 0; i < n; i++) {
      int fd = evs[i].data.fd;
      if (fd == listener) {
        L.Accept();
      } else if (fd == hookFd && d.input) {
        d.input->hooks().Readable();
      } else if (fd == sigfd) {
        signalfd_siginfo si;
        while (read(sigfd, &si, sizeof si) == sizeof si) {
          if (si.ssi_signo == SIGCHLD) {
            int st;
            pid_t p;
            while ((p = waitpid(-1, &st, WNOHANG)) > 0) {
              if (p == shellPid && !ready) sayReady();  // the desktop goes on without a shell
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
