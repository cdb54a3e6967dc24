// conn.cpp: framing, buffered input and output, and the handle table of open connections.
#include "conn.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include "dacomm.h"
#include "tls.h"

namespace dacomm {

Conn::Conn() : owner(getpid()) {
  in.resize(kBufferSize);
  out.reserve(kBufferSize);
}

Conn::~Conn() {
  TlsFree(ssl);
  if (fd >= 0) close(fd);
  if (lockFd >= 0) close(lockFd);
}

int64_t NowMillis() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool SendAll(int fd, const unsigned char *data, size_t len) {
  while (len > 0) {
    ssize_t n = send(fd, data, len, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool RecvExact(int fd, unsigned char *data, size_t len, int64_t deadlineMs, bool *timedOut) {
  *timedOut = false;
  while (len > 0) {
    int64_t left = deadlineMs - NowMillis();
    if (left <= 0) {
      *timedOut = true;
      return false;
    }
    struct pollfd p = {fd, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) continue;
    ssize_t n = recv(fd, data, len, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

namespace {

// Reads what is there (waiting for something): >0 bytes, 0 at end of stream, -1 on error. A TLS
// record that fails its check marks the stream broken.
ssize_t Receive(Conn &c, unsigned char *buf, size_t len) {
  if (c.readTimeoutMs > 0 && !(c.ssl != nullptr && TlsHasPending(c.ssl))) {
    struct pollfd p = {c.fd, POLLIN, 0};
    int r;
    int64_t end = NowMillis() + c.readTimeoutMs;
    do r = poll(&p, 1, static_cast<int>(std::max<int64_t>(0, end - NowMillis())));
    while (r < 0 && errno == EINTR);
    if (r == 0) {
      c.timedOut = true;
      return -1;
    }
  }
  if (c.ssl != nullptr) {
    long n = TlsRead(c.ssl, buf, len);
    if (n < 0) c.streamBroken = true;
    return n;
  }
  for (;;) {
    ssize_t n = recv(c.fd, buf, len, 0);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool SendConn(Conn &c, const unsigned char *data, size_t len) {
  return c.ssl != nullptr ? TlsWrite(c.ssl, data, len) : SendAll(c.fd, data, len);
}

uint32_t Le32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(unsigned char *p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// Ends the input side. A peer that broke the framing is disconnected at once.
void EndInput(Conn &c, uint16_t why) {
  if (c.streamBroken || c.timedOut) why = DAM_DATA_READ_ERROR;
  if (c.timedOut) c.closeDetail = ETIMEDOUT;
  c.readClosed = true;
  c.closeMsg = why;
  c.msgLeft = 0;
  c.inPos = c.inEnd = 0;
  c.writeBroken = true;
  c.out.clear();
  if ((why == DAM_DATA_READ_ERROR || c.timedOut) && c.fd >= 0) shutdown(c.fd, SHUT_RDWR);
}

// Reads what the socket has into the input buffer. False at end of stream or on error.
bool Fill(Conn &c) {
  if (c.inPos == c.inEnd) {
    c.inPos = c.inEnd = 0;
  } else if (c.inEnd == c.in.size()) {
    std::memmove(c.in.data(), c.in.data() + c.inPos, c.inEnd - c.inPos);
    c.inEnd -= c.inPos;
    c.inPos = 0;
  }
  ssize_t n = Receive(c, c.in.data() + c.inEnd, c.in.size() - c.inEnd);
  if (n <= 0) return false;
  c.inEnd += static_cast<size_t>(n);
  return true;
}

bool SendTwo(int fd, const unsigned char *a, size_t alen, const unsigned char *b, size_t blen) {
  struct iovec iov[2] = {{const_cast<unsigned char *>(a), alen},
                         {const_cast<unsigned char *>(b), blen}};
  int first = 0;
  while (first < 2) {
    struct msghdr m = {};
    m.msg_iov = iov + first;
    m.msg_iovlen = static_cast<size_t>(2 - first);
    ssize_t n = sendmsg(fd, &m, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    size_t done = static_cast<size_t>(n);
    while (first < 2 && done >= iov[first].iov_len) {
      done -= iov[first].iov_len;
      first++;
    }
    if (first < 2) {
      iov[first].iov_base = static_cast<unsigned char *>(iov[first].iov_base) + done;
      iov[first].iov_len -= done;
    }
  }
  return true;
}

}  // namespace

Chunk ReadChunk(Conn &c, unsigned char *buf, uint32_t room) {
  Chunk r;
  if (c.msgLeft == 0) {
    if (c.readClosed) {
      r.closed = true;
      return r;
    }
    while (c.inEnd - c.inPos < 4) {
      if (!Fill(c)) {
        EndInput(c, c.inEnd > c.inPos ? DAM_DATA_READ_ERROR : DAM_PARTNER_CLOSED);
        r.closed = true;
        return r;
      }
    }
    uint32_t len = Le32(c.in.data() + c.inPos);
    c.inPos += 4;
    if (len == 0 || len > DA_MAX_MESSAGE) {
      EndInput(c, DAM_DATA_READ_ERROR);
      r.closed = true;
      return r;
    }
    c.msgLeft = len;
  }
  uint32_t want = std::min(room, c.msgLeft);
  while (r.placed < want) {
    size_t avail = c.inEnd - c.inPos;
    uint32_t need = want - r.placed;
    if (avail > 0) {
      uint32_t n = static_cast<uint32_t>(std::min<size_t>(avail, need));
      std::memcpy(buf + r.placed, c.in.data() + c.inPos, n);
      c.inPos += n;
      r.placed += n;
      c.msgLeft -= n;
      continue;
    }
    if (need >= kBufferSize / 2) {
      // A big read goes straight into the caller's buffer.
      ssize_t n = Receive(c, buf + r.placed, need);
      if (n > 0) {
        r.placed += static_cast<uint32_t>(n);
        c.msgLeft -= static_cast<uint32_t>(n);
        continue;
      }
    } else if (Fill(c)) {
      continue;
    }
    // The stream ended inside a message.
    EndInput(c, DAM_DATA_READ_ERROR);
    r.closed = r.placed == 0;
    return r;
  }
  r.complete = c.msgLeft == 0;
  return r;
}

void EndConnection(Conn &c) { EndInput(c, DAM_PARTNER_CLOSED); }

bool WriteMessage(Conn &c, const unsigned char *data, uint32_t len) {
  if (c.writeBroken)  // a send failed: the partner has gone
    return false;
  unsigned char head[4];
  PutLe32(head, len);
  if (c.out.size() + 4 + len > kBufferSize && !Flush(c)) return false;
  if (4 + static_cast<size_t>(len) > kBufferSize) {
    bool sent = c.ssl != nullptr ? TlsWrite(c.ssl, head, 4) && TlsWrite(c.ssl, data, len)
                                 : SendTwo(c.fd, head, 4, data, len);
    if (!sent) {
      c.writeBroken = true;
      return false;
    }
    return true;
  }
  c.out.insert(c.out.end(), head, head + 4);
  c.out.insert(c.out.end(), data, data + len);
  return true;
}

bool Flush(Conn &c) {
  if (c.writeBroken) return false;
  if (c.out.empty()) return true;
  bool ok = SendConn(c, c.out.data(), c.out.size());
  c.out.clear();
  if (!ok) c.writeBroken = true;
  return ok;
}

void FlushNoWait(Conn &c) {
  if (c.writeBroken || c.out.empty() || c.fd < 0 || c.owner != getpid()) return;
  if (c.ssl != nullptr) {
    fcntl(c.fd, F_SETFL, fcntl(c.fd, F_GETFL) | O_NONBLOCK);
    (void)TlsWrite(c.ssl, c.out.data(), c.out.size());
  } else {
    (void)!send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  c.out.clear();
}

// ---- Handle table ----
//
// Slots change only under the table's lock; a lookup reads a slot's pointer and generation
// without it (every read and write looks its handle up, and a lock there showed in profiles).
// A connection is used by one thread at a time, so nobody closes a handle while it is in use.

namespace {

constexpr uint32_t kSlots = 256;

struct Table {
  std::mutex lock;
  std::array<std::atomic<Conn *>, kSlots> conns{};
  std::array<std::atomic<uint32_t>, kSlots> gens{};
  bool exitHook = false;
};

Table &TheTable() {
  static Table *t = new Table;  // never destroyed: the exit hook may run late
  return *t;
}

void FlushAtExit() {
  Table &t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  for (auto &c : t.conns)
    if (Conn *p = c.load(std::memory_order_acquire)) FlushNoWait(*p);
}

}  // namespace

uint32_t AddConn(std::unique_ptr<Conn> c) {
  Table &t = TheTable();
  std::lock_guard<std::mutex> g(t.lock);
  if (!t.exitHook) {
    atexit(FlushAtExit);
    t.exitHook = true;
  }
  for (uint32_t i = 0; i < kSlots; i++) {
    if (t.conns[i].load(std::memory_order_relaxed) != nullptr) continue;
    uint32_t gen = (t.gens[i].load(std::memory_order_relaxed) + 1) & 0xFFFFFF;
    if (gen == 0) gen = 1;
    t.gens[i].store(gen, std::memory_order_release);
    t.conns[i].store(c.release(), std::memory_order_release);
    return gen << 8 | i;
  }
  return 0;
}

Conn *FindConn(uint32_t handle) {
  Table &t = TheTable();
  uint32_t i = handle & 0xFF;
  if (handle == 0) return nullptr;
  Conn *c = t.conns[i].load(std::memory_order_acquire);
  if (c == nullptr || t.gens[i].load(std::memory_order_acquire) != handle >> 8) return nullptr;
  return c;
}

std::unique_ptr<Conn> TakeConn(uint32_t handle) {
  Table &t = TheTable();
  uint32_t i = handle & 0xFF;
  std::lock_guard<std::mutex> g(t.lock);
  Conn *c = t.conns[i].load(std::memory_order_relaxed);
  if (handle == 0 || c == nullptr || t.gens[i].load(std::memory_order_relaxed) != handle >> 8)
    return nullptr;
  t.conns[i].store(nullptr, std::memory_order_release);
  return std::unique_ptr<Conn>(c);
}

}  // namespace dacomm
