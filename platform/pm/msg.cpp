// msg.cpp: message queues and messages. A queue belongs to the thread that created it and has
// its own daemon connection and a listening socket; other queues connect to it directly, so a
// message crosses from one program to another without passing through the daemon. Sent
// messages run the window procedure on the owner's thread whenever that thread reads its queue
// or waits for a reply of its own (so two programs that send to each other do not deadlock);
// posted messages wait in the queue in order; timers are kept by the queue and produce WM_TIMER
// when nothing is posted. A connection that closes while a send waits answers the send with 0.

#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "client.h"
#include "paint.h"
#include "peercred.h"

namespace plat {

namespace {

using proto::PeerMsg;
using proto::SendReply;

constexpr size_t kPeerBuf = proto::kMaxPacket + 16;

struct QueueCloser {
  ~QueueCloser();
};
thread_local QueueCloser tCloser;

void CloseQueue(Queue *q) {
  for (int fd : q->in) close(fd);
  for (auto &o : q->out) close(o.second);
  if (q->lfd >= 0) close(q->lfd);
  if (q->dfd >= 0) close(q->dfd);
  delete q;
}

// A thread (the program's main thread at exit among them) that ends with its queue still there
// destroys the queue as WinDestroyMsgQueue does, its windows with it.
QueueCloser::~QueueCloser() {
  if (CurQueue()) WinDestroyMsgQueue(HMQ_CURRENT);
}

void ToQmsg(const PeerMsg &m, QMSG &qm) {
  qm = QMSG{};
  qm.hwnd = m.hwnd;
  qm.msg = m.msg;
  qm.mp1 = (MPARAM)(uintptr_t)m.mp1;
  qm.mp2 = (MPARAM)(uintptr_t)m.mp2;
  qm.time = m.time;
  const Table *t = Tab();
  if (t) {
    qm.ptl.x = t->hdr.ptrX;
    qm.ptl.y = t->hdr.ptrY;
  }
}

// True when the peer of a queue connection is another program (or cannot be told).
bool FromOtherProgram(int fd) {
  pid_t from = 0;
  return !PeerIsSameUser(fd, &from) || from != getpid();
}

// QMSG.reserved of a message another program posted: its pointers mean nothing here.
constexpr ULONG kPostedFromOtherProgram = 1;

void DropIn(Queue *q, int fd) {
  auto it = std::find(q->in.begin(), q->in.end(), fd);
  if (it != q->in.end()) {
    q->in.erase(it);
    close(fd);
  }
}

// Runs a message that another queue sent us and answers it on the same connection.
void RunSent(Queue *q, int fd, const PeerMsg &m, const char *payload, size_t pn) {
  MRESULT r = 0;
  WinRec rec;
  if (m.hwnd && ReadRec(m.hwnd, rec) && rec.hmq == q->hmq) {
    q->inSend++;
    bool outer = q->foreign;
    q->foreign = FromOtherProgram(fd);
    switch (m.kind) {
      case proto::kPlain:
        r = CallProc(m.hwnd, m.msg, (MPARAM)(uintptr_t)m.mp1, (MPARAM)(uintptr_t)m.mp2);
        break;
      case proto::kWndParams: {
        std::string text(payload, pn);
        WNDPARAMS wp{};
        wp.fsStatus = WPM_TEXT | WPM_CCHTEXT;
        wp.cchText = (ULONG)text.size();
        wp.pszText = text.data();
        r = CallProc(m.hwnd, WM_SETWINDOWPARAMS, MPFROMP(&wp), MPVOID);
        break;
      }
      case proto::kDestroy: r = (MRESULT)(uintptr_t)WinDestroyWindow(m.hwnd); break;
      default: break;
    }
    q->foreign = outer;
    q->inSend--;
  }
  SendReply rep{{proto::PEER_REPLY, sizeof rep}, m.id, 0, (uint64_t)(uintptr_t)r};
  send(fd, &rep, sizeof rep, MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Reads what is waiting on an incoming connection. Returns false when it closed or broke the
// protocol (it is then dropped).
bool ReadIncoming(Queue *q, int fd) {
  std::vector<char> &buf = q->inBuf;
  buf.resize(kPeerBuf);
  for (int i = 0; i < 64; i++) {
    ssize_t n = recv(fd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    if (n < (ssize_t)sizeof(PeerMsg)) return false;
    PeerMsg m;
    memcpy(&m, buf.data(), sizeof m);
    if (m.h.len != (uint32_t)n) return false;
    if (m.h.op == proto::PEER_POST) {
      QMSG qm;
      ToQmsg(m, qm);
      if (FromOtherProgram(fd)) qm.reserved = kPostedFromOtherProgram;
      q->posted.push_back(qm);
    } else if (m.h.op == proto::PEER_SEND) {
      std::string payload(buf.data() + sizeof m, (size_t)n - sizeof m);
      RunSent(q, fd, m, payload.data(), payload.size());
      // a nested wait inside RunSent may have read on or closed this connection
      if (std::find(q->in.begin(), q->in.end(), fd) == q->in.end()) return true;
    } else {
      return false;
    }
  }
  return true;
}

void AcceptPeers(Queue *q) {
  for (;;) {
    int fd = accept4(q->lfd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (!PeerIsSameUser(fd)) {
      close(fd);
      continue;
    }
    q->in.push_back(fd);
  }
}

void ReadDaemon(Queue *q) {
  std::vector<char> &buf = q->daemonBuf;
  buf.resize(kPeerBuf);
  for (;;) {
    ssize_t n = recv(q->dfd, buf.data(), buf.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      q->lost = true;
      return;
    }
    if (n >= (ssize_t)sizeof(PeerMsg)) KeepDaemonPost(q, buf.data(), (size_t)n);
  }
}

// Waits up to timeoutMs for something to arrive and handles it: sent messages run, posts are
// queued. With waitFd >= 0 it also watches that connection for the reply waitId. Returns 1 when
// that reply arrived (*result), -1 when waitFd closed, 0 otherwise.
int Pump(Queue *q, int timeoutMs, int waitFd, uint32_t waitId, uint64_t *result) {
  std::vector<pollfd> fds;
  fds.push_back({q->dfd, POLLIN, 0});
  fds.push_back({q->lfd, POLLIN, 0});
  if (waitFd >= 0) fds.push_back({waitFd, POLLIN, 0});
  size_t firstIn = fds.size();
  for (int fd : q->in) fds.push_back({fd, POLLIN, 0});
  int r = poll(fds.data(), fds.size(), timeoutMs);
  if (r <= 0) return 0;
  int ret = 0;
  if (waitFd >= 0 && fds[2].revents) {
    std::vector<char> &buf = q->replyBuf;
    buf.resize(kPeerBuf);
    for (;;) {
      ssize_t n = recv(waitFd, buf.data(), buf.size(), MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
      if (n != (ssize_t)sizeof(SendReply)) {
        ret = -1;
        break;
      }
      SendReply rep;
      memcpy(&rep, buf.data(), sizeof rep);
      if (rep.h.op != proto::PEER_REPLY) {
        ret = -1;
        break;
      }
      if (rep.id == waitId) {
        *result = rep.result;
        ret = 1;
        break;
      }
      q->replies[rep.id] = rep.result;
    }
  }
  if (fds[0].revents) ReadDaemon(q);
  if (fds[1].revents) AcceptPeers(q);
  for (size_t i = firstIn; i < fds.size(); i++) {
    if (!fds[i].revents) continue;
    int fd = fds[i].fd;
    if (std::find(q->in.begin(), q->in.end(), fd) == q->in.end()) continue;
    if (!ReadIncoming(q, fd)) DropIn(q, fd);
  }
  return ret;
}

// Our connection to another queue, made on first use.
int OutConn(std::unordered_map<uint32_t, int> &out, uint32_t hmq) {
  auto it = out.find(hmq);
  if (it != out.end()) return it->second;
  const Table *t = Tab();
  if (!t) return -1;
  QueueRec qr{};
  bool live = SeqRead(t, [&] {
    const QueueRec *r = QueueOf(t, hmq);
    if (!r) return false;
    qr = *r;
    return true;
  });
  if (!live || qr.addrLen == 0 || qr.addrLen > kAddrMax) return -1;
  int fd = ConnectTo(qr.addr, qr.addrLen);
  if (fd >= 0) out[hmq] = fd;
  return fd;
}

void DropOut(std::unordered_map<uint32_t, int> &out, uint32_t hmq) {
  auto it = out.find(hmq);
  if (it == out.end()) return;
  close(it->second);
  out.erase(it);
}

bool QueueAlive(uint32_t hmq) {
  const Table *t = Tab();
  return t && SeqRead(t, [&] { return QueueOf(t, hmq) != nullptr; });
}

bool PostOn(std::unordered_map<uint32_t, int> &out, uint32_t hmq, const PeerMsg &m) {
  for (int attempt = 0; attempt < 2; attempt++) {
    int fd = OutConn(out, hmq);
    if (fd < 0) return false;
    ssize_t w = send(fd, &m, sizeof m, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w == (ssize_t)sizeof m) return true;
    if (w < 0 && errno == EAGAIN) return false;  // the queue is full
    DropOut(out, hmq);                           // stale connection: try a fresh one
  }
  return false;
}

bool PostTo(uint32_t hmq, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PeerMsg m{};
  m.h = {proto::PEER_POST, sizeof m};
  m.hwnd = hwnd;
  m.msg = msg;
  m.time = (uint32_t)NowMs();
  m.mp1 = (uint64_t)(uintptr_t)mp1;
  m.mp2 = (uint64_t)(uintptr_t)mp2;
  Queue *q = CurQueue();
  if (q) return PostOn(q->out, hmq, m);
  Process &p = Proc();
  std::lock_guard<std::mutex> g(p.postMu);
  return PostOn(p.postOut, hmq, m);
}

void PostLocal(Queue *q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  QMSG qm{};
  qm.hwnd = hwnd;
  qm.msg = msg;
  qm.mp1 = mp1;
  qm.mp2 = mp2;
  qm.time = (ULONG)NowMs();
  q->posted.push_back(qm);
}

bool IsUnder(HWND h, HWND filter) {
  for (int depth = 0; h && depth < 64; depth++) {
    if (h == filter) return true;
    WinRec r;
    if (!ReadRec(h, r)) return false;
    h = r.parent;
  }
  return false;
}

bool Matches(const QMSG &m, HWND hwndFilter, ULONG first, ULONG last) {
  if (hwndFilter && !IsUnder(m.hwnd, hwndFilter)) return false;
  if (first == 0 && last == 0) return true;
  if (m.msg == WM_QUIT) return true;
  return m.msg >= first && m.msg <= last;
}

bool IsInputMark(ULONG reserved) {
  return reserved == kFromInput || reserved == kInputTaken || reserved == kActivation;
}

bool TakePosted(Queue *q, PQMSG out, HWND hwndFilter, ULONG first, ULONG last, bool remove) {
  // As in PM, posted messages go before input: a command a key posted (a push button's
  // WM_COMMAND) runs before the keys typed after it, which then find the state it left.
  for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
    if (IsInputMark(it->reserved) || !Matches(*it, hwndFilter, first, last)) continue;
    *out = *it;
    if (remove) q->posted.erase(it);
    return true;
  }
  for (auto it = q->posted.begin(); it != q->posted.end();) {
    if (it->reserved == kActivation) {
      // A click activated a window: its messages go out before the click is seen.
      q->posted.erase(it);
      if (!q->activations.empty()) {
        proto::FocusChange fc = q->activations.front();
        q->activations.pop_front();
        SendFocusChange(fc);
      }
      it = q->posted.begin();
      continue;
    }
    if (it->reserved == kFromInput) {
      if (!TakeInput(q, *it)) {
        it = q->posted.erase(it);
        continue;
      }
      it->reserved = kInputTaken;
    }
    if (!Matches(*it, hwndFilter, first, last)) {
      ++it;
      continue;
    }
    *out = *it;
    if (out->reserved == kInputTaken) out->reserved = 0;  // the program sees an input message
    if (remove) {
      bool input = it->reserved == kInputTaken;
      q->posted.erase(it);
      if (input && InputHooksDiscard(q, *out)) {
        it = q->posted.begin();
        continue;
      }
      if (input) TranslateKey(*out);
    }
    return true;
  }
  return false;
}

// WM_PAINT for a window of the queue with an update region (it stays until validated).
bool TakePaint(Queue *q, PQMSG out, HWND hwndFilter, ULONG first, ULONG last) {
  QMSG m{};
  m.msg = WM_PAINT;
  if (!Matches(m, 0, first, last)) return false;
  HWND h = 0;
  if (!NextPaint(q->hmq, hwndFilter, h)) return false;
  m.hwnd = h;
  m.time = (ULONG)NowMs();
  *out = m;
  return true;
}

bool TakeTimer(Queue *q, PQMSG out, HWND hwndFilter, ULONG first, ULONG last, bool remove) {
  int64_t now = NowMs();
  for (Timer &t : q->timers) {
    if (t.due > now) continue;
    QMSG m{};
    m.hwnd = t.hwnd;
    m.msg = WM_TIMER;
    m.mp1 = MPFROMSHORT(t.id);
    m.time = (ULONG)now;
    if (!Matches(m, hwndFilter, first, last)) continue;
    *out = m;
    if (remove) t.due = now + t.interval;
    return true;
  }
  return false;
}

int NextTimerWait(Queue *q) {
  if (q->timers.empty()) return -1;
  int64_t now = NowMs(), best = INT64_MAX;
  for (Timer &t : q->timers) best = std::min(best, t.due);
  int64_t w = best - now;
  return w < 0 ? 0 : (int)std::min<int64_t>(w, 1 << 30);
}

}  // namespace

void KeepDaemonPost(Queue *q, const char *p, size_t n) {
  PeerMsg m;
  if (n < sizeof m) return;
  memcpy(&m, p, sizeof m);
  if (m.h.op != proto::PEER_POST) return;
  QMSG qm;
  ToQmsg(m, qm);
  if (m.kind == proto::kInput) {
    qm.reserved = kFromInput;
    // A mouse message carries where the pointer was when it happened (WinQueryMsgPos), in
    // desktop coordinates: the program may read it long after the pointer went on.
    if (qm.msg >= WM_MOUSEFIRST && qm.msg <= WM_MOUSELAST && qm.hwnd) {
      POINTL at{(SHORT)SHORT1FROMMP(qm.mp1), (SHORT)SHORT2FROMMP(qm.mp1)};
      if (WinMapWindowPoints(qm.hwnd, HWND_DESKTOP, &at, 1)) qm.ptl = at;
    }
  } else if (m.kind == proto::kActivate && n >= sizeof m + sizeof(proto::FocusChange)) {
    proto::FocusChange fc;
    memcpy(&fc, p + sizeof m, sizeof fc);
    q->activations.push_back(fc);
    qm.reserved = kActivation;
  }
  q->posted.push_back(qm);
}

MRESULT CallProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (HandlePaintMessage(hwnd, msg, mp1, mp2)) return 0;
  Process &p = Proc();
  PFNWP fn = nullptr;
  {
    std::shared_lock<std::shared_mutex> g(p.winMu);
    auto it = p.procs.find(hwnd);
    if (it != p.procs.end()) fn = it->second;
  }
  return fn ? fn(hwnd, msg, mp1, mp2) : (MRESULT)0;
}

// Sends a message to a window of another queue and waits for the answer, running messages
// sent to this thread meanwhile. kind selects how the owner builds the message (proto::PeerKind).
MRESULT SendRemote(Queue *q, uint32_t hmq, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2,
                   uint32_t kind, const char *payload, size_t pn) {
  if (pn > proto::kMaxText) pn = proto::kMaxText;
  PeerMsg m{};
  m.h = {proto::PEER_SEND, (uint32_t)(sizeof m + pn)};
  m.id = q->nextId++;
  m.hwnd = hwnd;
  m.msg = msg;
  m.time = (uint32_t)NowMs();
  m.mp1 = (uint64_t)(uintptr_t)mp1;
  m.mp2 = (uint64_t)(uintptr_t)mp2;
  m.kind = kind;
  int fd = -1;
  for (int attempt = 0; attempt < 2 && fd < 0; attempt++) {
    fd = OutConn(q->out, hmq);
    if (fd < 0) return 0;
    iovec iov[2] = {{&m, sizeof m}, {const_cast<char *>(payload), pn}};
    msghdr mh{};
    mh.msg_iov = iov;
    mh.msg_iovlen = pn ? 2 : 1;
    ssize_t w;
    do w = sendmsg(fd, &mh, MSG_NOSIGNAL);
    while (w < 0 && errno == EINTR);
    if (w != (ssize_t)(sizeof m + pn)) {
      DropOut(q->out, hmq);
      fd = -1;
    }
  }
  if (fd < 0) return 0;
  for (;;) {
    auto it = q->replies.find(m.id);
    if (it != q->replies.end()) {
      uint64_t res = it->second;
      q->replies.erase(it);
      return (MRESULT)(uintptr_t)res;
    }
    uint64_t res = 0;
    int r = Pump(q, 250, fd, m.id, &res);
    if (r == 1) return (MRESULT)(uintptr_t)res;
    if (r < 0) {
      // the owner ended: the connection is gone, every send waiting on it gets 0
      DropOut(q->out, hmq);
      return 0;
    }
    if (q->out.find(hmq) == q->out.end() || q->out[hmq] != fd) return 0;
    if (!QueueAlive(hmq)) {
      DropOut(q->out, hmq);
      return 0;
    }
  }
}

void SendFocusChange(const proto::FocusChange &fc) {
  if (fc.oldActive != fc.newActive) {
    if (fc.oldActive && WinIsWindow(0, fc.oldActive))
      WinSendMsg(fc.oldActive, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(fc.oldActive));
    if (fc.newActive)
      WinSendMsg(fc.newActive, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(fc.newActive));
  }
  if (fc.oldFocus != fc.newFocus) {
    if (fc.oldFocus && WinIsWindow(0, fc.oldFocus))
      WinSendMsg(fc.oldFocus, WM_SETFOCUS, MPFROMHWND(fc.newFocus), MPFROMSHORT(FALSE));
    if (fc.newFocus)
      WinSendMsg(fc.newFocus, WM_SETFOCUS, MPFROMHWND(fc.oldFocus), MPFROMSHORT(TRUE));
  }
}

void ForgetWindows(const std::vector<HWND> &gone) {
  Process &p = Proc();
  {
    std::unique_lock<std::shared_mutex> g(p.winMu);
    for (HWND h : gone) p.procs.erase(h);
  }
  for (HWND h : gone) {
    ForgetUpdate(h);
    ForgetPresParams(h);
  }
  if (Queue *q = CurQueue()) {
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(),
                                   [&](const Timer &t) {
                                     return t.hwnd && std::find(gone.begin(), gone.end(), t.hwnd) !=
                                                          gone.end();
                                   }),
                    q->timers.end());
  }
}

}  // namespace plat

using namespace plat;

extern "C" {

static thread_local HAB tHab = 0;

HAB APIENTRY WinInitialize(ULONG) {
  if (!Connected()) {
    SetError(PMERR_NO_DESKTOP);
    return NULLHANDLE;
  }
  static std::atomic<uint32_t> next{1};
  if (!tHab) tHab = next++;
  return tHab;
}

// Anchor blocks are per thread and every call accepts any; the calling thread's is given.
HAB APIENTRY WinQueryAnchorBlock(HWND hwnd) {
  if (!WinIsWindow(0, hwnd)) {
    SetError(PMERR_INVALID_HWND);
    return NULLHANDLE;
  }
  return tHab ? tHab : WinInitialize(0);
}

BOOL APIENTRY WinTerminate(HAB) { return TRUE; }

HMQ APIENTRY WinCreateMsgQueue(HAB, LONG) {
  if (CurQueue()) {
    SetError(PMERR_INVALID_HMQ);
    return NULLHANDLE;
  }
  if (!Connected()) {
    SetError(PMERR_NO_DESKTOP);
    return NULLHANDLE;
  }
  Queue *q = new Queue;
  q->tid = (uint32_t)gettid();
  q->lfd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  socklen_t len = sizeof(sa_family_t);  // autobind: the kernel picks an abstract name
  if (q->lfd < 0 || bind(q->lfd, (sockaddr *)&sa, len) || listen(q->lfd, 64)) {
    CloseQueue(q);
    SetError(PMERR_INVALID_HMQ);
    return NULLHANDLE;
  }
  len = sizeof sa;
  getsockname(q->lfd, (sockaddr *)&sa, &len);
  size_t alen = len - offsetof(sockaddr_un, sun_path);
  q->dfd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  std::string a = proto::DesktopAddress(Proc().name);
  sockaddr_un da{};
  da.sun_family = AF_UNIX;
  memcpy(da.sun_path, a.data(), a.size());
  proto::Hello h{};
  h.h = {proto::HELLO, sizeof h};
  h.kind = proto::kQueue;
  h.pid = (uint32_t)getpid();
  h.tid = q->tid;
  h.addrLen = (uint32_t)alen;
  proto::HelloReply r{};
  if (alen == 0 || alen > sizeof h.addr || q->dfd < 0 ||
      connect(q->dfd, (sockaddr *)&da, (socklen_t)(offsetof(sockaddr_un, sun_path) + a.size()))) {
    CloseQueue(q);
    SetError(PMERR_NO_DESKTOP);
    return NULLHANDLE;
  }
  memcpy(h.addr, sa.sun_path, alen);
  if (send(q->dfd, &h, sizeof h, MSG_NOSIGNAL) != (ssize_t)sizeof h ||
      recv(q->dfd, &r, sizeof r, 0) != (ssize_t)sizeof r || r.r.err || !r.r.value) {
    CloseQueue(q);
    SetError(PMERR_INVALID_HMQ);
    return NULLHANDLE;
  }
  q->hmq = r.r.value;
  SetCurQueue(q);
  (void)tCloser;  // closes the queue when the thread ends without destroying it
  return q->hmq;
}

// The queue's windows whose parent is not the queue's own: destroying these destroys them all.
std::vector<HWND> QueueRoots(uint32_t hmq) {
  std::vector<HWND> roots;
  const Table *t = Tab();
  if (!t) return roots;
  SeqRead(t, [&] {
    roots.clear();
    for (uint32_t s = 1; s < kMaxWindows; s++) {
      const WinRec &r = t->wins[s];
      if (!r.hwnd || r.hmq != hmq || r.hwnd == t->hdr.desktop || r.hwnd == t->hdr.object) continue;
      const WinRec *p = RecOf(t, r.parent);
      if (!p || p->hmq != hmq || r.parent == t->hdr.desktop || r.parent == t->hdr.object)
        roots.push_back(r.hwnd);
    }
    return 0;
  });
  return roots;
}

BOOL APIENTRY WinDestroyMsgQueue(HMQ hmq) {
  Queue *q = CurQueue();
  if (!q || (hmq != q->hmq && hmq != HMQ_CURRENT)) {
    SetError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  // The windows still up go as WinDestroyWindow takes them: WM_DESTROY to each, in this
  // program, while the window still exists. A window procedure may destroy or create windows
  // meanwhile, so the roots are read again until none is left (bounded, against a procedure
  // that makes a new window on each WM_DESTROY).
  for (int round = 0; round < 16; round++) {
    std::vector<HWND> roots = QueueRoots(q->hmq);
    bool destroyed = false;
    for (HWND h : roots)
      if (WinIsWindow(0, h) && WinDestroyWindow(h)) destroyed = true;
    if (!destroyed) break;  // none left, or the desktop is gone
  }
  std::vector<HWND> mine;
  if (const Table *t = Tab()) {
    SeqRead(t, [&] {
      mine.clear();
      for (uint32_t s = 1; s < kMaxWindows; s++)
        if (t->wins[s].hwnd && t->wins[s].hmq == q->hmq) mine.push_back(t->wins[s].hwnd);
      return 0;
    });
  }
  SetCurQueue(nullptr);
  ForgetWindows(mine);
  CloseQueue(q);  // the daemon removes whatever is left when the connection closes
  return TRUE;
}

BOOL APIENTRY WinCancelShutdown(HMQ hmq, BOOL) {
  Queue *q = CurQueue();
  if (!q || (hmq != q->hmq && hmq != HMQ_CURRENT)) {
    SetError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  return TRUE;  // the desktop has no system shutdown that posts WM_QUIT to queues
}

BOOL APIENTRY WinQueryQueueInfo(HMQ hmq, PMQINFO pmqi, ULONG cbCopy) {
  const Table *t = Tab();
  if (!t || !pmqi) return FALSE;
  Queue *q = CurQueue();
  if (hmq == HMQ_CURRENT && q) hmq = q->hmq;
  QueueRec qr{};
  if (!SeqRead(t, [&] {
        const QueueRec *r = QueueOf(t, hmq);
        if (r) qr = *r;
        return r != nullptr;
      })) {
    SetError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  MQINFO mi{};
  mi.cb = sizeof mi;
  mi.pid = qr.pid;
  mi.tid = qr.tid;
  mi.cmsgs = (q && q->hmq == hmq) ? (ULONG)q->posted.size() : 0;
  memcpy(pmqi, &mi, std::min<size_t>(cbCopy, sizeof mi));
  return TRUE;
}

HMQ APIENTRY WinQueueFromID(HAB, PID pid, TID tid) {
  const Table *t = Tab();
  if (!t) return NULLHANDLE;
  return SeqRead(t, [&] {
    for (uint32_t s = 1; s < kMaxQueues; s++)
      if (t->queues[s].hmq && t->queues[s].pid == pid && t->queues[s].tid == tid)
        return t->queues[s].hmq;
    return (uint32_t)0;
  });
}

ULONG APIENTRY WinQueryQueueStatus(HWND) {
  Queue *q = CurQueue();
  if (!q) return 0;
  Pump(q, 0, -1, 0, nullptr);
  ULONG st = q->posted.empty() ? 0 : QS_POSTMSG;
  if (HasPaint(q->hmq)) st |= QS_PAINT;
  int64_t now = NowMs();
  for (Timer &t : q->timers)
    if (t.due <= now) st |= QS_TIMER;
  return st;
}

// A posted or input message the program took (WinGetMsg, WinPeekMsg with PM_REMOVE): what
// WinQueryMsgTime and WinQueryMsgPos tell of.
static void Took(Queue *q, const QMSG &m) {
  q->lastTaken = true;
  q->lastTime = m.time;
  q->lastPos = m.ptl;
}

BOOL APIENTRY WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
  Queue *q = CurQueue();
  if (!q || !pqmsg) {
    SetError(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  for (;;) {
    Pump(q, 0, -1, 0, nullptr);
    if (TakePosted(q, pqmsg, hwndFilter, first, last, true)) {
      Took(q, *pqmsg);
      return pqmsg->msg != WM_QUIT;
    }
    if (TakePaint(q, pqmsg, hwndFilter, first, last)) return TRUE;
    if (TakeTimer(q, pqmsg, hwndFilter, first, last, true)) return TRUE;
    if (q->lost) {
      *pqmsg = QMSG{};
      pqmsg->msg = WM_QUIT;
      return FALSE;
    }
    Pump(q, NextTimerWait(q), -1, 0, nullptr);
    if (TakePosted(q, pqmsg, hwndFilter, first, last, true)) {
      Took(q, *pqmsg);
      return pqmsg->msg != WM_QUIT;
    }
  }
}

BOOL APIENTRY WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
  Queue *q = CurQueue();
  if (!q || !pqmsg) {
    SetError(PMERR_NO_MSG_QUEUE);
    return FALSE;
  }
  Pump(q, 0, -1, 0, nullptr);
  bool remove = (fl & PM_REMOVE) != 0;
  if (TakePosted(q, pqmsg, hwndFilter, first, last, remove)) {
    if (remove) Took(q, *pqmsg);
    return TRUE;
  }
  if (TakePaint(q, pqmsg, hwndFilter, first, last)) return TRUE;
  return TakeTimer(q, pqmsg, hwndFilter, first, last, remove);
}

BOOL APIENTRY WinWaitMsg(HAB, ULONG first, ULONG last) {
  Queue *q = CurQueue();
  if (!q) return FALSE;
  QMSG m;
  for (;;) {
    Pump(q, 0, -1, 0, nullptr);
    if (TakePosted(q, &m, 0, first, last, false) || TakePaint(q, &m, 0, first, last) ||
        TakeTimer(q, &m, 0, first, last, false))
      return TRUE;
    if (q->lost) return FALSE;
    Pump(q, NextTimerWait(q), -1, 0, nullptr);
  }
}

MRESULT APIENTRY WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!pqmsg || !pqmsg->hwnd) return 0;
  Queue *q = CurQueue();
  if (!q) return CallProc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
  bool outer = q->foreign;
  q->foreign = (pqmsg->reserved & kPostedFromOtherProgram) != 0;
  MRESULT r = CallProc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
  q->foreign = outer;
  if (pqmsg->msg == WM_PAINT) Validated(pqmsg->hwnd);  // a procedure that did not paint
  return r;
}

BOOL APIENTRY WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Queue *q = CurQueue();
  if (!hwnd) {
    if (!q) {
      SetError(PMERR_NO_MSG_QUEUE);
      return FALSE;
    }
    PostLocal(q, 0, msg, mp1, mp2);
    return TRUE;
  }
  WinRec r;
  hwnd = RealHwnd(hwnd);
  if (!ReadRec(hwnd, r) || !r.hmq) {
    SetError(PMERR_INVALID_HWND);
    return FALSE;
  }
  if (q && r.hmq == q->hmq) {
    PostLocal(q, hwnd, msg, mp1, mp2);
    return TRUE;
  }
  return PostTo(r.hmq, hwnd, msg, mp1, mp2) ? TRUE : FALSE;
}

BOOL APIENTRY WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Queue *q = CurQueue();
  if (q && (hmq == q->hmq || hmq == HMQ_CURRENT)) {
    PostLocal(q, 0, msg, mp1, mp2);
    return TRUE;
  }
  if (!QueueAlive(hmq)) {
    SetError(PMERR_INVALID_HMQ);
    return FALSE;
  }
  return PostTo(hmq, 0, msg, mp1, mp2) ? TRUE : FALSE;
}

MRESULT APIENTRY WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  WinRec r;
  hwnd = RealHwnd(hwnd);
  if (!ReadRec(hwnd, r)) {
    SetError(PMERR_INVALID_HWND);
    return 0;
  }
  Queue *q = CurQueue();
  if (q && !q->hooks.empty()) CallSendHooks(hwnd, msg, mp1, mp2);
  if (q && r.hmq == q->hmq) {
    // This program sends it, so its pointers are this program's, also when the message being
    // handled meanwhile (a control notifying its owner of another program's request) is not.
    bool outer = q->foreign;
    q->foreign = false;
    MRESULT res = CallProc(hwnd, msg, mp1, mp2);
    q->foreign = outer;
    return res;
  }
  if (!r.hmq) return 0;
  if (!q) {
    SetError(PMERR_NO_MSG_QUEUE);
    return 0;
  }
  return SendRemote(q, r.hmq, hwnd, msg, mp1, mp2, proto::kPlain, nullptr, 0);
}

BOOL APIENTRY WinInSendMsg(HAB) {
  Queue *q = CurQueue();
  return q && q->inSend > 0;
}

BOOL APIENTRY WinBroadcastMsg(HWND hwndParent, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG rgf) {
  HENUM he = WinBeginEnumWindows(hwndParent);
  if (!he) return FALSE;
  HWND h;
  while ((h = WinGetNextWindow(he)) != 0) {
    if (rgf & BMSG_FRAMEONLY) {
      char cls[8];
      WinQueryClassName(h, sizeof cls, cls);
      if (strcmp(cls, "#1") != 0) continue;
    }
    if (rgf & BMSG_SEND)
      WinSendMsg(h, msg, mp1, mp2);
    else
      WinPostMsg(h, msg, mp1, mp2);
    if (rgf & BMSG_DESCENDANTS) WinBroadcastMsg(h, msg, mp1, mp2, rgf);
  }
  WinEndEnumWindows(he);
  return TRUE;
}

BOOL APIENTRY WinQueryMsgPos(HAB, PPOINTL pptl) {
  Queue *q = CurQueue();
  if (!pptl) return FALSE;
  if (q && q->lastTaken) {
    *pptl = q->lastPos;
    return TRUE;
  }
  return WinQueryPointerPos(HWND_DESKTOP, pptl);
}
ULONG APIENTRY WinQueryMsgTime(HAB hab) {
  Queue *q = CurQueue();
  return q && q->lastTaken ? q->lastTime : WinGetCurrentTime(hab);
}

ULONG APIENTRY WinStartTimer(HAB, HWND hwnd, ULONG id, ULONG dt) {
  Queue *q = CurQueue();
  if (!q) {
    SetError(PMERR_NO_MSG_QUEUE);
    return 0;
  }
  if (hwnd) {
    WinRec r;
    hwnd = RealHwnd(hwnd);
    if (!ReadRec(hwnd, r) || r.hmq != q->hmq) {
      SetError(PMERR_INVALID_HWND);
      return 0;
    }
  } else {
    static std::atomic<uint32_t> sysId{TID_USERMAX + 1};
    id = sysId++;
  }
  int64_t due = NowMs() + dt;
  for (Timer &t : q->timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = dt;
      t.due = due;
      return id ? id : 1;
    }
  }
  q->timers.push_back(Timer{hwnd, id, dt, due});
  return id ? id : 1;
}

BOOL APIENTRY WinStopTimer(HAB, HWND hwnd, ULONG id) {
  Queue *q = CurQueue();
  if (!q) return FALSE;
  hwnd = hwnd ? RealHwnd(hwnd) : 0;
  for (auto it = q->timers.begin(); it != q->timers.end(); ++it) {
    if (it->hwnd == hwnd && it->id == id) {
      q->timers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

ULONG APIENTRY WinGetCurrentTime(HAB) { return (ULONG)NowMs(); }

}  // extern "C"

namespace plat {
// Used by window.cpp: a window operation carried out on the owner's thread.
MRESULT SendKind(HWND hwnd, uint32_t kind, const char *payload, size_t pn, bool *sent) {
  WinRec r;
  *sent = false;
  if (!ReadRec(hwnd, r) || !r.hmq) return 0;
  Queue *q = CurQueue();
  if (!q || r.hmq == q->hmq) return 0;
  *sent = true;
  ULONG msg = kind == proto::kWndParams ? WM_SETWINDOWPARAMS : 0;
  return SendRemote(q, r.hmq, hwnd, msg, 0, 0, kind, payload, pn);
}
bool InMessageFromOtherProgram() {
  Queue *q = CurQueue();
  return q && q->foreign;
}

}  // namespace plat
