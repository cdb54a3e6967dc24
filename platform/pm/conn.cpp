// conn.cpp: a program's connection to its desktop. The desktop is named by the environment
// variable PMDESK ("default" when unset). On first use the program opens its process
// connection and receives the window table (mapped read-only) and the arena (mapped read-write
// at its fixed address). When the desktop goes away, requests fail and WinGetMsg returns FALSE
// (a WM_QUIT), so a program's message loop ends. Also the request helpers every call uses, the
// desktop clock, the settings and the event log offered to the rest of the platform (plat.h).

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "arena.h"
#include "gpi.h"
#include "client.h"
#include "peercred.h"
#include "plat.h"

namespace plat {

namespace {

thread_local Queue *tQueue = nullptr;
thread_local ERRORID tError = 0;

bool RecvAll(int fd, void *buf, size_t cap, ssize_t &n, int *fds, int maxFds) {
  msghdr mh{};
  iovec iov{buf, cap};
  mh.msg_iov = &iov;
  mh.msg_iovlen = 1;
  alignas(cmsghdr) char cbuf[CMSG_SPACE(4 * sizeof(int))];
  mh.msg_control = cbuf;
  mh.msg_controllen = sizeof cbuf;
  do n = recvmsg(fd, &mh, MSG_CMSG_CLOEXEC);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  int got = 0;
  for (cmsghdr *cm = CMSG_FIRSTHDR(&mh); cm; cm = CMSG_NXTHDR(&mh, cm)) {
    if (cm->cmsg_level != SOL_SOCKET || cm->cmsg_type != SCM_RIGHTS) continue;
    int nf = (int)((cm->cmsg_len - CMSG_LEN(0)) / sizeof(int));
    for (int k = 0; k < nf; k++) {
      int f = ((int *)CMSG_DATA(cm))[k];
      if (got < maxFds)
        fds[got++] = f;
      else
        close(f);
    }
  }
  return true;
}

bool DoConnect(Process &p) {
  const char *env = getenv("PMDESK");
  p.name = env && *env ? env : "default";
  std::string a = proto::DesktopAddress(p.name);
  if (a.size() > sizeof(sockaddr_un::sun_path)) return false;
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  memcpy(sa.sun_path, a.data(), a.size());
  if (connect(fd, (sockaddr *)&sa, (socklen_t)(offsetof(sockaddr_un, sun_path) + a.size()))) {
    close(fd);
    return false;
  }
  proto::Hello h{};
  h.h = {proto::HELLO, sizeof h};
  h.kind = proto::kProcess;
  h.pid = (uint32_t)getpid();
  h.tid = (uint32_t)gettid();
  proto::HelloReply r{};
  int fds[2] = {-1, -1};
  ssize_t n = 0;
  if (send(fd, &h, sizeof h, MSG_NOSIGNAL) != (ssize_t)sizeof h ||
      !RecvAll(fd, &r, sizeof r, n, fds, 2) || n != (ssize_t)sizeof r || r.r.err || fds[1] < 0 ||
      r.tableBytes != kTableBytes || r.arenaBase != kArenaBase || r.arenaBytes != kArenaBytes) {
    for (int f : fds)
      if (f >= 0) close(f);
    close(fd);
    return false;
  }
  void *t = mmap(nullptr, kTableBytes, PROT_READ, MAP_SHARED, fds[0], 0);
  void *ar = mmap(reinterpret_cast<void *>(kArenaBase), kArenaBytes, PROT_READ | PROT_WRITE,
                  MAP_SHARED | MAP_FIXED_NOREPLACE, fds[1], 0);
  close(fds[0]);
  close(fds[1]);
  if (t == MAP_FAILED || ar != reinterpret_cast<void *>(kArenaBase)) {
    if (t != MAP_FAILED) munmap(t, kTableBytes);
    if (ar != MAP_FAILED) munmap(ar, kArenaBytes);
    close(fd);
    return false;
  }
  p.t = static_cast<const Table *>(t);
  p.fd = fd;
  // the screen lies in the arena, mapped at the same address as in the daemon
  const TableHeader &hd = p.t->hdr;
  if (hd.screenAddr)
    gpi::AttachScreen(reinterpret_cast<uint8_t *>((uintptr_t)hd.screenAddr), hd.screenCx,
                      hd.screenCy, hd.screenBits);
  gpi::SetCodePage(hd.sysValues[SV_CODEPAGE]);
  return true;
}

}  // namespace

Process &Proc() {
  static Process *p = new Process;  // never destroyed: threads may use it at exit
  return *p;
}

Queue *CurQueue() { return tQueue; }
void SetCurQueue(Queue *q) { tQueue = q; }
void SetError(ERRORID e) { tError = e; }
ERRORID TakeError() {
  ERRORID e = tError;
  tError = 0;
  return e;
}

bool Connected() {
  Process &p = Proc();
  if (p.ok.load(std::memory_order_acquire)) return true;
  // Until it succeeds, every call tries again (cheap: an absent desktop refuses at once), so a
  // program started just before its desktop is ready joins it on its next call.
  std::lock_guard<std::mutex> g(p.mu);
  if (!p.ok.load(std::memory_order_relaxed)) {
    p.tried = true;
    p.ok.store(DoConnect(p), std::memory_order_release);
  }
  return p.ok.load(std::memory_order_relaxed);
}

const Table *Tab() { return Connected() ? Proc().t : nullptr; }

const std::atomic<uint32_t> *ArenaHoldsEnded() {
  const Table *t = Tab();
  return t ? &t->hdr.holdsEnded : nullptr;
}

static ssize_t Exchange(int fd, const void *req, size_t n, const void *text, size_t tn, void *reply,
                        size_t cap) {
  iovec iov[2] = {{const_cast<void *>(req), n}, {const_cast<void *>(text), tn}};
  msghdr mh{};
  mh.msg_iov = iov;
  mh.msg_iovlen = tn ? 2 : 1;
  ssize_t w;
  do w = sendmsg(fd, &mh, MSG_NOSIGNAL);
  while (w < 0 && errno == EINTR);
  if (w != (ssize_t)(n + tn)) return -1;
  Queue *q = tQueue;
  // Posts of the daemon's input queue may come before the reply: they are longer than many
  // replies, so a packet is read whole (into the caller's buffer when it is large enough, else
  // into one on the stack) and a post is kept in the queue.
  char small[sizeof(proto::PeerMsg) + 64];
  bool direct = cap >= sizeof small;
  char *buf = direct ? static_cast<char *>(reply) : small;
  size_t size = direct ? cap : sizeof small;
  for (;;) {
    ssize_t r;
    do r = recv(fd, buf, size, 0);
    while (r < 0 && errno == EINTR);
    if (r < (ssize_t)sizeof(proto::Hdr)) return -1;
    const proto::Hdr *h = reinterpret_cast<const proto::Hdr *>(buf);
    if (h->op == proto::PEER_POST && q && fd == q->dfd && r >= (ssize_t)sizeof(proto::PeerMsg)) {
      KeepDaemonPost(q, buf, (size_t)r);
      continue;
    }
    size_t k = std::min((size_t)r, cap);
    if (!direct) memcpy(reply, buf, k);
    return (ssize_t)k;
  }
}

ssize_t RequestText(const void *req, size_t n, const void *text, size_t tn, void *reply,
                    size_t cap) {
  if (!Connected()) return -1;
  // the length field covers the text
  std::vector<char> tmp;
  const void *rq = req;
  if (tn) {
    tmp.assign(static_cast<const char *>(req), static_cast<const char *>(req) + n);
    reinterpret_cast<proto::Hdr *>(tmp.data())->len = (uint32_t)(n + tn);
    rq = tmp.data();
  }
  Queue *q = tQueue;
  if (q && q->dfd >= 0) return Exchange(q->dfd, rq, n, text, tn, reply, cap);
  Process &p = Proc();
  std::lock_guard<std::mutex> g(p.mu);
  return Exchange(p.fd, rq, n, text, tn, reply, cap);
}

ssize_t Request(const void *req, size_t n, void *reply, size_t cap) {
  return RequestText(req, n, nullptr, 0, reply, cap);
}

int32_t SimpleRequest(const void *req, size_t n, uint32_t *value) {
  proto::Reply r{};
  ssize_t got = Request(req, n, &r, sizeof r);
  if (got < (ssize_t)sizeof r) return PMERR_NO_DESKTOP;
  if (value) *value = r.value;
  return r.err;
}

HWND RealHwnd(HWND h) {
  const Table *t = Tab();
  if (!t) return h;
  if (h == HWND_DESKTOP) return t->hdr.desktop;
  if (h == HWND_OBJECT) return t->hdr.object;
  return h;
}

bool ReadRec(HWND h, WinRec &out) {
  const Table *t = Tab();
  if (!t) return false;
  h = RealHwnd(h);
  return SeqRead(t, [&] {
    const WinRec *r = RecOf(t, h);
    if (!r) return false;
    memcpy(&out, r, offsetof(WinRec, text));  // everything but the text and the words
    memcpy(out.words, r->words, sizeof out.words);
    out.text[0] = 0;
    return out.hwnd == h;
  });
}

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  int64_t ns = (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
  const Table *t = Tab();
  if (t) ns -= t->hdr.clockBaseNs;
  return ns / 1000000;
}

int ConnectTo(const char *addr, uint32_t len) {
  int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  if (len > sizeof sa.sun_path) {
    close(fd);
    return -1;
  }
  memcpy(sa.sun_path, addr, len);
  if (connect(fd, (sockaddr *)&sa, (socklen_t)(offsetof(sockaddr_un, sun_path) + len))) {
    close(fd);
    return -1;
  }
  // the other side must be a program of our own user
  if (!PeerIsSameUser(fd)) {
    close(fd);
    return -1;
  }
  int sz = 1 << 20;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sz, sizeof sz);
  return fd;
}

// ---- offered to the other pieces of the platform (plat.h) ----------------------------

std::string DesktopSetting(std::string_view key) {
  const Table *t = Tab();
  if (!t) return "";
  std::string all(t->hdr.settings, strnlen(t->hdr.settings, sizeof t->hdr.settings));
  size_t pos = 0;
  while (pos < all.size()) {
    size_t nl = all.find('\n', pos);
    if (nl == std::string::npos) nl = all.size();
    std::string_view line(all.data() + pos, nl - pos);
    size_t eq = line.find('=');
    if (eq != std::string_view::npos && line.substr(0, eq) == key)
      return std::string(line.substr(eq + 1));
    pos = nl + 1;
  }
  return "";
}

bool LogEvent(std::string_view line) {
  if (!Connected()) return false;
  proto::Hdr h{proto::LOG_EVENT, sizeof h};
  size_t n = line.size() > 4000 ? 4000 : line.size();
  proto::Reply r{};
  return RequestText(&h, sizeof h, line.data(), n, &r, sizeof r) == (ssize_t)sizeof r && !r.err;
}

std::string EventLog() {
  proto::Hdr h{proto::GET_EVENTS, sizeof h};
  std::vector<char> buf(proto::kMaxPacket);
  ssize_t n = Request(&h, sizeof h, buf.data(), buf.size());
  if (n < (ssize_t)sizeof(proto::Reply)) return "";
  return std::string(buf.data() + sizeof(proto::Reply), (size_t)n - sizeof(proto::Reply));
}

bool StoreWindowText(HWND hwnd, const char *text, size_t len) {
  proto::HwndReq rq{{proto::SET_TEXT, sizeof rq}, RealHwnd(hwnd), 0};
  if (len > proto::kMaxText) len = proto::kMaxText;
  proto::Reply r{};
  if (RequestText(&rq, sizeof rq, text, len, &r, sizeof r) != (ssize_t)sizeof r) return false;
  return r.err == 0;
}

bool ClaimDesktopWindow() {
  if (!tQueue) return false;
  proto::Hdr h{proto::CLAIM_DESKTOP, sizeof h};
  return SimpleRequest(&h, sizeof h) == 0;
}

bool SetBottomMost(uint32_t hwnd) {
  if (!tQueue) return false;
  proto::HwndReq rq{{proto::SET_BOTTOM_MOST, sizeof rq}, RealHwnd(hwnd), 0};
  return SimpleRequest(&rq, sizeof rq) == 0;
}

}  // namespace plat

extern "C" ERRORID APIENTRY WinGetLastError(HAB) { return plat::TakeError(); }
