// start.cpp: the listening and the calling side of opening a connection, local and TCP, with
// the start sequence described in start.h (TCP: the TLS handshake of tls.h).
#include "start.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include <openssl/crypto.h>

#include "dacomm.h"
#include "tls.h"
#include "../internal/peercred.h"  // header only: nothing of libpm is linked

namespace dacomm {

namespace {

constexpr unsigned char kLocalHello[4] = {'D', 'A', 'L', '1'};

bool Fail(Failure &f, uint16_t msg, uint32_t detail = 0) {
  f.msgNo = msg;
  f.detail = detail;
  return false;
}

// Closes fd on scope exit unless released.
struct Fd {
  int fd = -1;
  explicit Fd(int v = -1) : fd(v) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  int release() {
    int v = fd;
    fd = -1;
    return v;
  }
};

bool SocketPath(const std::string &dir, const std::string &name, sockaddr_un &sa, Failure &f) {
  std::string path = dir + "/" + name + ".sock";
  std::memset(&sa, 0, sizeof sa);
  sa.sun_family = AF_UNIX;
  if (path.size() >= sizeof sa.sun_path) return Fail(f, DAM_SYSTEM_RESOURCE_ERROR, ENAMETOOLONG);
  std::memcpy(sa.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Takes the lock that owns name in dir. Returns the lock's descriptor or -1 (f set).
int LockName(const std::string &dir, const std::string &name, Failure &f) {
  std::string path = dir + "/" + name + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
    return -1;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    close(fd);
    Fail(f, e == EWOULDBLOCK ? DAM_ALREADY_IDENTIFIED : DAM_SYSTEM_RESOURCE_ERROR, e);
    return -1;
  }
  return fd;
}

// Output is collected in the process, so Nagle's delay would only add latency. Keepalive probes
// after a minute of silence find a partner machine that vanished without closing, so a read
// waiting on it ends with "WCCL" within about two minutes instead of hanging.
void TuneTcp(int fd) {
  int one = 1, idle = 60, interval = 15, count = 4;
  unsigned int userTimeoutMs = 120000;  // unacknowledged output fails the connection too
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

// A peer accepted on the TCP listener whose TLS handshake has not ended yet.
struct Pending {
  int fd = -1;
  SSL *ssl = nullptr;
  int64_t deadline = 0;
  short events = POLLIN;  // what its handshake waits for
};

void Drop(Pending &p) {
  TlsFree(p.ssl);
  if (p.fd >= 0) close(p.fd);
  p = Pending();
}

void SetBlocking(int fd, bool blocking) {
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

// How many peers may be in their start sequence at once, and how long each may take: well under
// the caller's deadline, so that peers which connect and send nothing cannot keep a proper caller
// out. When the table is full, a new peer replaces the oldest pending one.
constexpr size_t kMaxPending = 16;
int PendingMillis() { return std::max(HandshakeMillis() * 2 / 5, 250); }

// The TCP listener: accepts peers and runs their TLS handshakes until one completes. Returns
// that peer's connection, or nullptr (f set) when the listening socket fails.
std::unique_ptr<Conn> AcceptTls(int listener, const unsigned char *psk, Failure &f) {
  std::vector<Pending> pending;
  std::vector<struct pollfd> polls;
  for (;;) {
    int64_t now = NowMillis();
    for (Pending &p : pending)
      if (p.deadline <= now) Drop(p);
    pending.erase(
        std::remove_if(pending.begin(), pending.end(), [](const Pending &p) { return p.fd < 0; }),
        pending.end());
    polls.clear();
    polls.push_back({listener, POLLIN, 0});
    int64_t next = -1;
    for (const Pending &p : pending) {
      polls.push_back({p.fd, p.events, 0});
      if (next < 0 || p.deadline < next) next = p.deadline;
    }
    int timeout = next < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, next - now));
    int r = poll(polls.data(), polls.size(), timeout);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
      break;
    }
    // Step the handshakes that can go on (before adding new peers: polls[i + 1] is
    // pending[i]).
    for (size_t i = 0; i < pending.size(); i++) {
      if (polls[i + 1].revents == 0) continue;
      Pending &p = pending[i];
      uint16_t why = 0;
      int step = TlsStep(p.ssl, &p.events, &why);
      if (step < 0) {
        Drop(p);
      } else if (step > 0) {
        auto conn = std::make_unique<Conn>();
        SetBlocking(p.fd, true);
        TuneTcp(p.fd);
        conn->fd = p.fd;
        conn->ssl = p.ssl;
        p = Pending();
        for (Pending &other : pending)
          if (other.fd >= 0) Drop(other);
        return conn;
      }
    }
    if (polls[0].revents & POLLIN) {
      int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
        if (errno == EMFILE || errno == ENFILE) {
          // Out of descriptors: give the oldest pending peer's back, or wait a little,
          // rather than spin on a listener that stays readable.
          if (!pending.empty())
            Drop(pending.front());
          else
            usleep(10000);
          continue;
        }
        Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
        break;
      }
      if (pending.size() >= kMaxPending) {
        for (Pending &q : pending)
          if (q.fd >= 0) {
            Drop(q);
            break;
          }
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [](const Pending &q) { return q.fd < 0; }),
                      pending.end());
      }
      Pending p;
      p.fd = fd;
      p.deadline = NowMillis() + PendingMillis();
      p.ssl = TlsNew(fd, true, psk);
      if (p.ssl == nullptr)
        Drop(p);
      else
        pending.push_back(p);  // its ClientHello is read once poll says so
    }
  }
  for (Pending &p : pending) Drop(p);
  return nullptr;
}

// The caller's TLS handshake, within the start deadline. Returns false with f set.
bool CallTls(int fd, const std::vector<unsigned char> &key, SSL **out, Failure &f) {
  unsigned char psk[kPskLen];
  DerivePsk(key, psk);
  SSL *ssl = TlsNew(fd, false, psk);
  if (ssl == nullptr) {
    OPENSSL_cleanse(psk, sizeof psk);
    return Fail(f, DAM_SYSTEM_RESOURCE_ERROR);
  }
  int64_t deadline = NowMillis() + HandshakeMillis();
  SetBlocking(fd, false);
  bool ok = false;
  for (;;) {
    short events = 0;
    uint16_t why = 0;
    int step = TlsStep(ssl, &events, &why);
    if (step > 0) {
      ok = true;
      break;
    }
    if (step < 0) {
      Fail(f, why);
      break;
    }
    int64_t left = deadline - NowMillis();
    struct pollfd p = {fd, events, 0};
    int r = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      Fail(f, DAM_OPEN_TIMED_OUT);
      break;
    }
  }
  OPENSSL_cleanse(psk, sizeof psk);
  SetBlocking(fd, true);
  if (!ok) {
    TlsFree(ssl);
    return false;
  }
  *out = ssl;
  return true;
}

int BindTcp(const Route &route, Failure &f) {
  struct addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  struct addrinfo *list = nullptr;
  if (getaddrinfo(route.listenAddr.c_str(), route.port.c_str(), &hints, &list) != 0) {
    Fail(f, DAM_INVALID_FILE);
    return -1;
  }
  int result = -1;
  int lastErr = 0;
  for (struct addrinfo *a = list; a != nullptr && result < 0; a = a->ai_next) {
    Fd s(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (s.fd < 0) {
      lastErr = errno;
      continue;
    }
    int one = 1;
    setsockopt(s.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(s.fd, a->ai_addr, a->ai_addrlen) != 0 || listen(s.fd, 64) != 0) {
      lastErr = errno;
      continue;
    }
    result = s.release();
  }
  freeaddrinfo(list);
  if (result < 0) Fail(f, DAM_SYSTEM_RESOURCE_ERROR, static_cast<uint32_t>(lastErr));
  return result;
}

// Connects with a deadline. Returns the socket or -1 (f set).
int ConnectTcp(const Route &route, Failure &f) {
  struct addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  struct addrinfo *list = nullptr;
  if (getaddrinfo(route.host.c_str(), route.port.c_str(), &hints, &list) != 0) {
    Fail(f, DAM_ERROR_STARTING_PARTNER);
    return -1;
  }
  int64_t deadline = NowMillis() + HandshakeMillis();
  int result = -1;
  Fail(f, DAM_ERROR_STARTING_PARTNER);
  for (struct addrinfo *a = list; a != nullptr && result < 0; a = a->ai_next) {
    Fd s(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
    if (s.fd < 0) continue;
    int r = connect(s.fd, a->ai_addr, a->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      struct pollfd p = {s.fd, POLLOUT, 0};
      int left = static_cast<int>(deadline - NowMillis());
      int pr;
      do pr = poll(&p, 1, left > 0 ? left : 0);
      while (pr < 0 && errno == EINTR);
      if (pr == 0) {
        Fail(f, DAM_OPEN_TIMED_OUT);
        continue;
      }
      int err = 0;
      socklen_t len = sizeof err;
      getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len);
      r = err == 0 ? 0 : -1;
      errno = err;
    }
    if (r != 0) {
      Fail(f, DAM_ERROR_STARTING_PARTNER, static_cast<uint32_t>(errno));
      continue;
    }
    int flags = fcntl(s.fd, F_GETFL);
    fcntl(s.fd, F_SETFL, flags & ~O_NONBLOCK);
    result = s.release();
  }
  freeaddrinfo(list);
  return result;
}

}  // namespace

namespace {
std::atomic<void (*)(const char *, const char *, void *)> g_listenHook{nullptr};
std::atomic<void *> g_listenArg{nullptr};
}  // namespace

void SetListenHook(void (*hook)(const char *name, const char *where, void *arg), void *arg) {
  g_listenArg.store(arg);
  g_listenHook.store(hook);
}

std::unique_ptr<Conn> Listen(const std::string &name, const Route &route, Failure &f) {
  std::string dir;
  if (!RuntimeDir(true, dir, f)) return nullptr;
  Fd lock(LockName(dir, name, f));
  if (lock.fd < 0) return nullptr;

  std::vector<unsigned char> key;
  sockaddr_un sa;
  Fd listener;
  if (route.tcp) {
    if (!LoadKey(route.keyPath, key, f)) return nullptr;
    listener.fd = BindTcp(route, f);
    if (listener.fd < 0) {
      WipeKey(key);
      return nullptr;
    }
  } else {
    // The socket is bound under a scratch name and renamed into place once it listens, so
    // a caller never finds a socket that does not accept yet. We hold the name's lock, so
    // a socket that is still there belongs to a dead listener and is replaced.
    sockaddr_un scratch;
    if (!SocketPath(dir, name + ".new", scratch, f) || !SocketPath(dir, name, sa, f))
      return nullptr;
    unlink(scratch.sun_path);
    listener.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener.fd < 0) {
      Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
      return nullptr;
    }
    if (bind(listener.fd, reinterpret_cast<sockaddr *>(&scratch), sizeof scratch) != 0 ||
        chmod(scratch.sun_path, 0600) != 0 || listen(listener.fd, 4) != 0 ||
        rename(scratch.sun_path, sa.sun_path) != 0) {
      Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
      unlink(scratch.sun_path);
      return nullptr;
    }
  }

  if (auto hook = g_listenHook.load()) {
    std::string where =
        route.tcp ? (route.listenAddr.empty() ? std::string("127.0.0.1") : route.listenAddr) + ":" +
                        route.port
                  : std::string(sa.sun_path);
    hook(name.c_str(), where.c_str(), g_listenArg.load());
  }

  std::unique_ptr<Conn> conn;
  if (route.tcp) {
    unsigned char psk[kPskLen];
    DerivePsk(key, psk);
    WipeKey(key);
    conn = AcceptTls(listener.fd, psk, f);
    OPENSSL_cleanse(psk, sizeof psk);
  }
  while (!conn && !route.tcp) {
    int fd = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
      break;
    }
    Fd peer(fd);
    if (!plat::PeerIsSameUser(peer.fd) || !SendAll(peer.fd, kLocalHello, sizeof kLocalHello))
      continue;
    conn = std::make_unique<Conn>();
    conn->fd = peer.release();
  }
  WipeKey(key);
  if (!route.tcp) unlink(sa.sun_path);
  if (conn) conn->lockFd = lock.release();
  return conn;
}

std::unique_ptr<Conn> Call(const std::string &name, const Route &route, Failure &f) {
  Fd s;
  if (route.tcp) {
    std::vector<unsigned char> key;
    if (!LoadKey(route.keyPath, key, f)) return nullptr;
    s.fd = ConnectTcp(route, f);
    SSL *ssl = nullptr;
    bool ok = s.fd >= 0 && CallTls(s.fd, key, &ssl, f);
    WipeKey(key);
    if (!ok) return nullptr;
    TuneTcp(s.fd);
    auto conn = std::make_unique<Conn>();
    conn->fd = s.release();
    conn->ssl = ssl;
    conn->readTimeoutMs = ReplyTimeoutMillis();
    return conn;
  } else {
    std::string dir;
    if (!RuntimeDir(false, dir, f)) return nullptr;
    sockaddr_un sa;
    if (!SocketPath(dir, name, sa, f)) return nullptr;
    s.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s.fd < 0) {
      Fail(f, DAM_SYSTEM_RESOURCE_ERROR, errno);
      return nullptr;
    }
    int ms = HandshakeMillis();
    struct timeval tv = {ms / 1000, (ms % 1000) * 1000};
    setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (connect(s.fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
      int e = errno;
      Fail(f, e == EAGAIN || e == EINPROGRESS ? DAM_OPEN_TIMED_OUT : DAM_ERROR_STARTING_PARTNER,
           static_cast<uint32_t>(e));
      return nullptr;
    }
    tv = {0, 0};
    setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    if (!plat::PeerIsSameUser(s.fd)) {
      Fail(f, DAM_FAIL_SECURITY);
      return nullptr;
    }
    unsigned char hello[4];
    bool timedOut;
    if (!RecvExact(s.fd, hello, sizeof hello, NowMillis() + ms, &timedOut)) {
      Fail(f, timedOut ? DAM_OPEN_TIMED_OUT : DAM_PARTNER_CLOSED);
      return nullptr;
    }
    if (std::memcmp(hello, kLocalHello, 4) != 0) {
      Fail(f, DAM_NON_DA_PARTNER);
      return nullptr;
    }
  }
  auto conn = std::make_unique<Conn>();
  conn->fd = s.release();
  conn->readTimeoutMs = ReplyTimeoutMillis();
  return conn;
}

bool RemoveStale(const std::string &name, Failure &f) {
  std::string dir;
  if (!RuntimeDir(false, dir, f))
    return f.msgNo == DAM_ERROR_STARTING_PARTNER;  // no directory: nothing to remove
  Fd lock(LockName(dir, name, f));
  if (lock.fd < 0) return false;
  sockaddr_un sa;
  if (!SocketPath(dir, name, sa, f)) return false;
  unlink(sa.sun_path);
  return true;
}

}  // namespace dacomm
