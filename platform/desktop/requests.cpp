// requests.cpp: what the daemon does for each request. The rule table is generated from the
// rows of deskproto.h; Serve() checks a request against its row (size, connection, name,
// handle fields made real and checked) before its handler runs, so a handler does its own
// request's work only, with handles that exist, and sends one reply. A handler returns false
// when the request is broken in a way its row cannot say (the connection is then dropped).

#include "requests.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "arena.h"
#include "input.h"
#include "bsemem.h"
#include "pmwin.h"

namespace pmdesk {

namespace {

using namespace plat::proto;

// ---- the rules, from deskproto.h ------------------------------------------------------------

struct HwndField {
  uint32_t offset;  // into the record
  HwndCheck check;
};

struct Rule {
  uint32_t op;
  uint32_t size;  // of the record: exact, or at least that much when a tail may follow
  Tail tail;
  Conn conn;
  HwndField hwnd[2];
};

#define PMDESK_RULE(name, number, record, tail, conn, h1, k1, h2, k2, reply) \
  {name, sizeof(record), tail, conn, {{offsetof(record, h1), k1}, {offsetof(record, h2), k2}}},
constexpr Rule kRules[] = {PLAT_DESK_REQUESTS(PMDESK_RULE)};
#undef PMDESK_RULE

constexpr size_t kRuleCount = sizeof kRules / sizeof kRules[0];

constexpr bool NumbersUnique() {
  for (size_t i = 0; i < kRuleCount; i++)
    for (size_t j = i + 1; j < kRuleCount; j++)
      if (kRules[i].op == kRules[j].op) return false;
  return true;
}
static_assert(NumbersUnique(), "two requests of deskproto.h share a number");

const Rule *RuleOf(uint32_t op) {
  for (const Rule &r : kRules)
    if (r.op == op) return &r;
  return nullptr;
}

// ---- the call -------------------------------------------------------------------------------

// One request being answered: who sent it, its bytes, its tail, and the means to answer it.
struct Call {
  Desktop &d;
  Client &who;  // the connection it came on
  uint32_t op;
  const char *p;  // the request, handle fields already real
  size_t n;
  const char *tail;  // what follows the record
  size_t tailLen;
  std::string name;  // the tail of a kName request
  bool &stopAsked;

  template <Op kOp>
  typename Request<kOp>::Record Rec() const {
    typename Request<kOp>::Record r;
    memcpy(&r, p, sizeof r);
    return r;
  }

  // A reply record of request kOp with its header filled in and everything else 0.
  template <Op kOp>
  typename Request<kOp>::Answer Start() const {
    using R = typename Request<kOp>::Answer;
    R r{};
    if constexpr (std::is_same_v<R, Reply>)
      r.h = {kOp, sizeof r};
    else
      r.r.h = {kOp, sizeof r};
    return r;
  }

  template <class R>
  bool Send(const R &r, const int *fds = nullptr, int nfds = 0) const {
    return SendPacket(who.fd, &r, sizeof r, fds, nfds);
  }

  // Plain answer: an error code and two values.
  bool Answer(int32_t err, uint32_t v = 0, uint32_t v2 = 0) const {
    Reply r{{op, sizeof(Reply)}, err, v, v2, 0};
    return Send(r);
  }

  // Answer followed by a text (cut to kMaxText); value = the text's whole length.
  bool AnswerText(int32_t err, const std::string &text) const {
    size_t k = text.size() > kMaxText ? kMaxText : text.size();
    std::string out(sizeof(Reply) + k, '\0');
    Reply r{{op, (uint32_t)out.size()}, err, (uint32_t)text.size(), 0, 0};
    memcpy(out.data(), &r, sizeof r);
    memcpy(out.data() + sizeof r, text.data(), k);
    return SendPacket(who.fd, out.data(), out.size());
  }
};

// A kName tail: fewer than kNameMax bytes, no NUL inside.
bool Name(const char *p, size_t n, std::string &s) {
  if (n >= kNameMax || memchr(p, 0, n)) return false;
  s.assign(p, n);
  return true;
}

// Checks the handle field at f by its rule and, unless kHwndExact, replaces the pseudo handles
// of the desktop and the object window with the real ones there.
bool CheckHwnd(Desktop &d, char *f, HwndCheck check) {
  uint32_t h;
  memcpy(&h, f, sizeof h);
  if (check != kHwndExact) {
    if (h == HWND_DESKTOP)
      h = d.table()->hdr.desktop;
    else if (h == HWND_OBJECT)
      h = d.table()->hdr.object;
    memcpy(f, &h, sizeof h);
  }
  switch (check) {
    case kNoHwnd:
    case kHwndMapped: return true;
    case kHwndOrNull: return h == 0 || d.Valid(h);
    default: return d.Valid(h);
  }
}

// ---- the handlers: one per row of deskproto.h -----------------------------------------------
// A row without its handler fails to link (On<...> undefined).

template <Op>
bool On(Call &c);

template <>
bool On<HELLO>(Call &c) {
  Hello m = c.Rec<HELLO>();
  if (m.kind != kProcess && m.kind != kQueue) return false;
  if (m.pid != c.who.pid) return false;  // a program speaks for itself only
  c.who.kind = m.kind;
  c.who.tid = m.tid;
  c.d.AddProcess(c.who.pid);
  HelloReply r = c.Start<HELLO>();
  r.tableBytes = plat::kTableBytes;
  r.arenaBase = plat::kArenaBase;
  r.arenaBytes = plat::kArenaBytes;
  if (m.kind == kQueue) {
    if (m.addrLen == 0 || m.addrLen > sizeof m.addr || m.addr[0] != 0) return false;
    c.who.hmq = c.d.AddQueue(c.who, m.addr, m.addrLen);
    if (!c.who.hmq) r.r.err = PMERR_INVALID_HMQ;
    r.r.value = c.who.hmq;
    return c.Send(r);
  }
  int fds[2] = {c.d.tableFd(), c.d.arenaFd()};
  return c.Send(r, fds, 2);
}

template <>
bool On<CREATE_WINDOW>(Call &c) {
  CreateReq rq = c.Rec<CREATE_WINDOW>();
  if (!memchr(rq.cls, 0, sizeof rq.cls)) return false;
  int32_t err = 0;
  uint32_t hw = c.d.Create(rq, c.tail, (uint32_t)c.tailLen, c.who, err);
  return c.Answer(err, hw);
}

template <>
bool On<DESTROY_WINDOW>(Call &c) {
  uint32_t hw = c.Rec<DESTROY_WINDOW>().hwnd;
  if (hw == c.d.table()->hdr.desktop || hw == c.d.table()->hdr.object)
    return c.Answer(PMERR_INVALID_HWND);
  FocusReply r = c.Start<DESTROY_WINDOW>();
  c.d.Destroy(hw, r.fc);
  return c.Send(r);
}

template <>
bool On<SET_POS>(Call &c) {
  PosReply r = c.Start<SET_POS>();
  r.r.err = c.d.SetPos(c.Rec<SET_POS>(), r);
  return c.Send(r);
}

template <>
bool On<SET_BITS>(Call &c) {
  SetBitsReq rq = c.Rec<SET_BITS>();
  FocusReply r = c.Start<SET_BITS>();
  r.r.err = c.d.SetBits(rq.hwnd, rq.index, rq.data, rq.mask, r.r.value, r.r.value2, r.fc);
  return c.Send(r);
}

template <>
bool On<SET_TEXT>(Call &c) {
  c.d.SetText(c.Rec<SET_TEXT>().hwnd, c.tail, (uint32_t)c.tailLen);
  return c.Answer(0);
}

template <>
bool On<GET_TEXT>(Call &c) {
  return c.AnswerText(0, c.d.Text(c.Rec<GET_TEXT>().hwnd));
}

template <>
bool On<SET_WORDS>(Call &c) {
  return c.Answer(c.d.SetWords(c.Rec<SET_WORDS>()));
}

template <>
bool On<SET_PARENT>(Call &c) {
  PairReq rq = c.Rec<SET_PARENT>();
  FocusReply r = c.Start<SET_PARENT>();
  r.r.err = c.d.SetParent(rq.hwnd, rq.other, r.fc);
  return c.Send(r);
}

template <>
bool On<SET_OWNER>(Call &c) {
  PairReq rq = c.Rec<SET_OWNER>();
  return c.Answer(c.d.SetOwner(rq.hwnd, rq.other));
}

template <>
bool On<SET_ACTIVE>(Call &c) {
  FocusReply r = c.Start<SET_ACTIVE>();
  r.r.err = c.d.Activate(c.Rec<SET_ACTIVE>().hwnd, r.fc);
  return c.Send(r);
}

template <>
bool On<SET_FOCUS>(Call &c) {
  FocusReply r = c.Start<SET_FOCUS>();
  r.r.err = c.d.Focus(c.Rec<SET_FOCUS>().hwnd, r.fc);
  return c.Send(r);
}

template <>
bool On<SET_POINTER_POS>(Call &c) {
  PointReq rq = c.Rec<SET_POINTER_POS>();
  c.d.SetPointerPos(rq.x, rq.y);
  return c.Answer(0);
}

template <>
bool On<SET_POINTER>(Call &c) {
  c.d.SetPointer(c.Rec<SET_POINTER>().value);
  return c.Answer(0);
}

template <>
bool On<SET_CAPTURE>(Call &c) {
  c.d.SetCapture(c.Rec<SET_CAPTURE>().hwnd);
  return c.Send(c.Start<SET_CAPTURE>());  // focus and activation stay as they are
}

template <>
bool On<CLAIM_DESKTOP>(Call &c) {
  c.d.ClaimDesktop(c.who);
  return c.Answer(0);
}

template <>
bool On<STOP_DESKTOP>(Call &c) {
  c.stopAsked = true;
  return c.Answer(0);
}

template <>
bool On<SET_BOTTOM_MOST>(Call &c) {
  return c.Answer(c.d.SetBottomMost(c.Rec<SET_BOTTOM_MOST>().hwnd, c.who));
}

template <>
bool On<NEXT_CASCADE>(Call &c) {
  return c.Answer(0, (uint32_t)c.d.NextCascade());
}

template <>
bool On<LOG_EVENT>(Call &c) {
  c.d.Log(c.who.pid, std::string(c.tail, c.tailLen));
  return c.Answer(0);
}

template <>
bool On<GET_EVENTS>(Call &c) {
  return c.AnswerText(0, c.d.Events());
}

template <>
bool On<ARENA_ALLOC>(Call &c) {
  ArenaReq rq = c.Rec<ARENA_ALLOC>();
  uint32_t addr = 0;
  int32_t err = c.d.Alloc(c.who.pid, rq.size, rq.flags, c.name, addr);
  return c.Answer(err, addr);
}

template <>
bool On<ARENA_GET_NAMED>(Call &c) {
  uint32_t addr = 0;
  int32_t err = c.d.GetNamed(c.who.pid, c.name, addr);
  return c.Answer(err, addr);
}

template <>
bool On<ARENA_GET>(Call &c) {
  return c.Answer(c.d.Get(c.who.pid, c.Rec<ARENA_GET>().addr));
}

template <>
bool On<ARENA_GIVE>(Call &c) {
  ArenaReq rq = c.Rec<ARENA_GIVE>();
  return c.Answer(c.d.Give(c.who.pid, rq.addr, rq.pid));
}

template <>
bool On<ARENA_FREE>(Call &c) {
  return c.Answer(c.d.Free(c.who.pid, c.Rec<ARENA_FREE>().addr));
}

template <>
bool On<ARENA_QUERY>(Call &c) {
  uint32_t size = 0, flags = 0;
  int32_t err = c.d.Query(c.who.pid, c.Rec<ARENA_QUERY>().addr, size, flags);
  return c.Answer(err, size, flags);
}

template <>
bool On<SEM_CREATE>(Call &c) {
  SemReq rq = c.Rec<SEM_CREATE>();
  uint32_t hev = 0;
  int32_t err = c.d.SemCreate(c.who.pid, c.name, rq.flags, rq.state != 0, hev);
  return c.Answer(err, hev);
}

template <>
bool On<SEM_OPEN>(Call &c) {
  uint32_t hev = 0;
  int32_t err = c.d.SemOpen(c.who.pid, c.name, c.Rec<SEM_OPEN>().hev, hev);
  return c.Answer(err, hev);
}

template <>
bool On<SEM_CLOSE>(Call &c) {
  return c.Answer(c.d.SemClose(c.who.pid, c.Rec<SEM_CLOSE>().hev));
}

template <>
bool On<SET_HOOK>(Call &c) {
  HookReq rq = c.Rec<SET_HOOK>();
  std::string path(c.tail, c.tailLen);
  return c.Answer(c.d.input->SetHook(rq.type, path, rq.offset, c.who.pid));
}

template <>
bool On<RELEASE_HOOK>(Call &c) {
  HookReq rq = c.Rec<RELEASE_HOOK>();
  std::string path(c.tail, c.tailLen);
  return c.Answer(c.d.input->ReleaseHook(rq.type, path, rq.offset));
}

// Device events, taken in order; a batch with a bad event is refused whole.
template <>
bool On<INPUT>(Call &c) {
  InputReq rq = c.Rec<INPUT>();
  if (rq.count > kMaxInputEvents || c.tailLen != (size_t)rq.count * sizeof(InputEvent))
    return false;
  std::vector<InputEvent> evs(rq.count);
  if (rq.count) memcpy(evs.data(), c.tail, c.tailLen);
  for (const InputEvent &e : evs) {
    bool good = (e.kind == kKeyEvent && e.scan != 0 && e.scan < 128) || e.kind == kMoveEvent ||
                (e.kind == kButtonEvent && e.button >= 1 && e.button <= 3);
    if (!good) return c.Answer(PMERR_INVALID_PARAMETERS);
  }
  for (const InputEvent &e : evs) c.d.input->Device(e);
  return c.Answer(0, rq.count);
}

// A later stage of the desktop.
template <>
bool On<PAINT>(Call &c) {
  return c.Answer(PMERR_NOT_IMPLEMENTED);
}

// The clipboard and the lock (clipboard.cpp).
template <>
bool On<CLIP_OPEN>(Call &c) {
  return c.Answer(c.d.ClipOpen(c.who, c.Rec<CLIP_OPEN>().tid));
}

template <>
bool On<CLIP_CLOSE>(Call &c) {
  return c.Answer(c.d.ClipClose(c.who, c.Rec<CLIP_CLOSE>().tid));
}

template <>
bool On<CLIP_EMPTY>(Call &c) {
  uint32_t owner = 0;
  int32_t err = c.d.ClipEmpty(c.who, c.Rec<CLIP_EMPTY>().tid, owner);
  return c.Answer(err, owner);
}

template <>
bool On<CLIP_SET>(Call &c) {
  return c.Answer(c.d.ClipSet(c.who, c.Rec<CLIP_SET>()));
}

template <>
bool On<CLIP_QUERY>(Call &c) {
  auto rq = c.Rec<CLIP_QUERY>();
  uint32_t data = 0, flags = 0;
  int32_t err = c.d.ClipQuery(c.who, rq.tid, rq.fmt, data, flags);
  Reply r = c.Start<CLIP_QUERY>();
  r.err = err;
  r.value = data;
  r.value2 = flags;
  return c.Send(r);
}

template <>
bool On<CLIP_ENUM>(Call &c) {
  return c.Answer(0, c.d.ClipNextFormat(c.Rec<CLIP_ENUM>().fmt));
}

template <>
bool On<CLIP_OWNER>(Call &c) {
  auto rq = c.Rec<CLIP_OWNER>();
  if (rq.fmt == 1) return c.Answer(0, c.d.ClipOwner());
  return c.Answer(c.d.ClipSetOwner(c.who, rq.tid, rq.data));
}

template <>
bool On<SET_LOCK>(Call &c) {
  return c.Answer(c.d.Lock(c.Rec<SET_LOCK>().hwnd, c.who));
}

template <>
bool On<UNLOCK>(Call &c) {
  uint32_t window = 0, wait = 0;
  int32_t err = c.d.Unlock(c.who, std::string(c.tail, c.tailLen), window, wait);
  return c.Answer(err, err == PMERR_UNLOCK_WAIT ? wait : window);
}

template <>
bool On<QUERY_LOCK>(Call &c) {
  Reply r = c.Start<QUERY_LOCK>();
  r.value = c.d.Locked() ? 1 : 0;
  r.value2 = c.d.LockWindow();
  return c.Send(r);
}

// The handlers in the order of kRules.
#define PMDESK_HANDLER(name, ...) &On<name>,
constexpr bool (*kHandlers[])(Call &) = {PLAT_DESK_REQUESTS(PMDESK_HANDLER)};
#undef PMDESK_HANDLER
static_assert(sizeof kHandlers / sizeof kHandlers[0] == kRuleCount);

}  // namespace

Served Serve(Desktop &d, Client &c, char *p, size_t n, bool &stopAsked) {
  // the framing: drops the connection
  if (n < sizeof(Hdr)) return Served::kRefused;
  Hdr h;
  memcpy(&h, p, sizeof h);
  const Rule *r = RuleOf(h.op);
  if (h.len != n || !r) return Served::kRefused;
  if (r->tail == kNoTail ? n != r->size : n < r->size) return Served::kRefused;
  if ((c.kind == 0) != (r->conn == kFirst)) return Served::kRefused;
  if (r->conn == kQueueConn && c.kind != kQueue) return Served::kRefused;
  // the values: an error answer, the connection goes on
  Call call{d, c, h.op, p, n, p + r->size, n - r->size, {}, stopAsked};
  int32_t err = 0;
  if (r->tail == kName && !Name(call.tail, call.tailLen, call.name)) err = ERROR_INVALID_NAME;
  for (const HwndField &f : r->hwnd)
    if (!err && !CheckHwnd(d, p + f.offset, f.check)) err = PMERR_INVALID_HWND;
  if (err) return call.Answer(err) ? Served::kAnswered : Served::kFailed;
  return kHandlers[r - kRules](call) ? Served::kAnswered : Served::kFailed;
}

bool SendPacket(int fd, const void *p, size_t n, const int *fds, int nfds) {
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

}  // namespace pmdesk
