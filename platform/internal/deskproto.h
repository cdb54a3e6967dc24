/*
 * deskproto.h: the conversation between desktop programs and the daemon, and between two
 * programs' message queues. Every packet is one SOCK_SEQPACKET message that starts with a Hdr
 * (its operation and its total length). PLAT_DESK_REQUESTS declares every request with its record,
 * what may follow it, who may send it, its handle fields and its reply, one row each; every
 * request is answered by exactly one reply in the order received, except that the daemon may put
 * asynchronous PeerMsg posts on a queue connection in between (the client keeps them).
 *
 * Connections to the daemon: a program opens one "process connection" (HELLO kind kProcess) on
 * first use; the reply carries the window table and the arena as file descriptors. Each message
 * queue opens its own "queue connection" (HELLO kind kQueue) that names the queue's listening
 * address. A program that ends closes its connections, which is how the daemon learns of it.
 *
 * Queue to queue: a sender connects to the owner queue's listening address (taken from the
 * window table) and sends PeerMsg records (POST or SEND); the owner answers each SEND with a
 * SendReply on the same connection. A connection that closes while a send waits answers it 0.
 *
 * Limits: a packet is at most kMaxPacket bytes; texts travel without NUL and are at most
 * kMaxText bytes. A request of the wrong size or an unknown operation is a protocol violation
 * and the daemon drops the connection; a request with bad values gets an error reply.
 */
#ifndef PLAT_DESKPROTO_H
#define PLAT_DESKPROTO_H

#include <cstdint>
#include <string>

#include <unistd.h>

namespace plat::proto {

// The daemon's listening address: an abstract Unix socket name (no file), private to the user.
inline std::string DesktopAddress(const std::string &name) {
  return std::string(1, '\0') + "pmdesk." + std::to_string(getuid()) + "." + name;
}

constexpr uint32_t kMaxPacket = 128 * 1024;
constexpr uint32_t kMaxText = kMaxPacket - 256;
constexpr uint32_t kNameMax = 256;  // shared memory and semaphore names, with NUL

// ---- program to daemon ------------------------------------------------------------------
// Every request, one row each; every request waits for exactly one reply. The daemon's size
// table, its central check and its dispatch are generated from these rows (platform/desktop/
// requests.cpp), so a new request is one row here and one handler there. Columns:
//   name, number    the operation
//   record          what the packet starts with; its size is the request's size
//   tail            what may follow the record:
//                     kNoTail    nothing: the packet is exactly the record
//                     kText      a text (any bytes, no NUL needed)
//                     kName      a shared-memory or semaphore name, may be empty: fewer than
//                                kNameMax bytes, no NUL inside, else ERROR_INVALID_NAME
//                     kAnyTail   anything, not looked at
//   conn            who may send it: kFirst (the first packet of a connection, HELLO only),
//                   kAnyConn (after HELLO), kQueueConn (after HELLO on a queue connection)
//   h1 k1, h2 k2    up to two handle fields of the record and their check (field `h` with
//                   kNoHwnd when there is none). HWND_DESKTOP and HWND_OBJECT are replaced by the
//                   real windows for every kind but kHwndExact; a handle that fails its check
//                   gets PMERR_INVALID_HWND before the handler runs:
//                     kHwnd        a window that exists
//                     kHwndOrNull  a window that exists, or 0
//                     kHwndExact   a window that exists, as given (pseudo handles are refused)
//                     kHwndMapped  only replaced; the handler checks it
//   reply           the reply record
// A wrong size, an unknown operation or the wrong connection drops the connection.
// clang-format off
#define PLAT_DESK_REQUESTS(X) \
  /* connection set-up; the reply on a kProcess connection carries the window table and the  */ \
  /* arena as 2 fds, on a kQueue connection value = hmq                                      */ \
  X(HELLO,            1, Hello,       kNoTail,  kFirst,     h,      kNoHwnd,     h,     kNoHwnd,     HelloReply) \
  /* windows; the calling queue becomes the owner of new windows                             */ \
  X(CREATE_WINDOW,   10, CreateReq,   kText,    kQueueConn, parent, kHwndMapped, h,     kNoHwnd,     Reply)      /* value = hwnd */ \
  X(DESTROY_WINDOW,  11, HwndReq,     kNoTail,  kAnyConn,   hwnd,   kHwnd,       h,     kNoHwnd,     FocusReply) \
  X(SET_POS,         12, SetPosReq,   kNoTail,  kAnyConn,   hwnd,   kHwnd,       h,     kNoHwnd,     PosReply) \
  X(SET_BITS,        13, SetBitsReq,  kNoTail,  kAnyConn,   hwnd,   kHwnd,       h,     kNoHwnd,     FocusReply) /* old, new */ \
  X(SET_TEXT,        14, HwndReq,     kText,    kAnyConn,   hwnd,   kHwnd,       h,     kNoHwnd,     Reply) \
  X(GET_TEXT,        15, HwndReq,     kNoTail,  kAnyConn,   hwnd,   kHwnd,       h,     kNoHwnd,     Reply)      /* + text */ \
  X(SET_WORDS,       16, SetWordsReq, kNoTail,  kAnyConn,   hwnd,   kHwndExact,  h,     kNoHwnd,     Reply) \
  X(SET_PARENT,      17, PairReq,     kNoTail,  kAnyConn,   hwnd,   kHwnd,       other, kHwnd,       FocusReply) /* other = parent */ \
  X(SET_OWNER,       18, PairReq,     kNoTail,  kAnyConn,   hwnd,   kHwnd,       other, kHwndOrNull, Reply)      /* other = owner */ \
  X(SET_ACTIVE,      19, HwndReq,     kNoTail,  kAnyConn,   hwnd,   kHwnd,       h,     kNoHwnd,     FocusReply) \
  X(SET_FOCUS,       20, HwndReq,     kNoTail,  kAnyConn,   hwnd,   kHwndOrNull, h,     kNoHwnd,     FocusReply) \
  X(SET_POINTER_POS, 21, PointReq,    kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply) \
  X(SET_POINTER,     22, ValueReq,    kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply) \
  X(SET_CAPTURE,     23, HwndReq,     kNoTail,  kAnyConn,   hwnd,   kHwndOrNull, h,     kNoHwnd,     FocusReply) /* no change */ \
  /* the caller's queue owns the desktop window (the shell)                                  */ \
  X(CLAIM_DESKTOP,   24, HdrReq,      kNoTail,  kQueueConn, h,      kNoHwnd,     h,     kNoHwnd,     Reply) \
  /* the desktop stops after answering                                                       */ \
  X(STOP_DESKTOP,    25, HdrReq,      kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply) \
  /* a top-level window of the desktop's owner stays below its siblings (the desktop folder) */ \
  X(SET_BOTTOM_MOST, 26, HwndReq,     kNoTail,  kQueueConn, hwnd,   kHwndExact,  h,     kNoHwnd,     Reply) \
  /* value = the next shell position's step (0..7), one counter for the whole desktop        */ \
  X(NEXT_CASCADE,    27, HdrReq,      kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply) \
  /* control-program services; ALLOC, GET_NAMED, CREATE and OPEN use the name                */ \
  X(LOG_EVENT,       40, HdrReq,      kText,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply) \
  X(GET_EVENTS,      41, HdrReq,      kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* + lines */ \
  X(ARENA_ALLOC,     42, ArenaReq,    kName,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* address */ \
  X(ARENA_GET_NAMED, 43, ArenaReq,    kName,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* address */ \
  X(ARENA_GET,       44, ArenaReq,    kName,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* addr */ \
  X(ARENA_GIVE,      45, ArenaReq,    kName,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* addr to pid */ \
  X(ARENA_FREE,      46, ArenaReq,    kName,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* addr */ \
  X(SEM_CREATE,      47, SemReq,      kName,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* hev */ \
  X(SEM_OPEN,        48, SemReq,      kName,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* by name, or hev; hev */ \
  X(SEM_CLOSE,       49, SemReq,      kName,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* hev */ \
  X(ARENA_QUERY,     50, ArenaReq,    kName,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* size, flags */ \
  /* system hooks: a hook procedure of a module, known by the module's path and the         */ \
  /* procedure's offset in it; the daemon runs it in its hook process                        */ \
  X(SET_HOOK,        60, HookReq,     kText,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply) \
  X(RELEASE_HOOK,    61, HookReq,     kText,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply) \
  /* the clipboard: one opener (pid, tid) at a time; the others are the opener's only       */ \
  X(CLIP_OPEN,       62, ClipReq,     kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* PMERR_CLIPBOARD_BUSY */ \
  /* a later stage of the desktop: declared, answered with PMERR_NOT_IMPLEMENTED             */ \
  X(PAINT,           63, HdrReq,      kAnyTail, kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply) \
  /* device input for the system input queue: InputReq.count InputEvent records follow      */ \
  X(INPUT,           64, InputReq,    kAnyTail, kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* value = events taken */ \
  X(CLIP_CLOSE,      65, ClipReq,     kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply) \
  X(CLIP_EMPTY,      66, ClipReq,     kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* value = owner to tell */ \
  X(CLIP_SET,        67, ClipReq,     kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* fmt, data, flags */ \
  X(CLIP_QUERY,      68, ClipReq,     kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* fmt: value = data, value2 = flags */ \
  X(CLIP_ENUM,       69, ClipReq,     kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* fmt: value = the next format, 0 at the end */ \
  X(CLIP_OWNER,      70, ClipReq,     kNoTail,  kAnyConn,   data,   kHwndOrNull, h,     kNoHwnd,     Reply)      /* data = owner; fmt 1: query, value = owner */ \
  /* the lock: the shell locks with its lock window; any program unlocks with the password    */ \
  X(SET_LOCK,        71, HwndReq,     kNoTail,  kQueueConn, hwnd,   kHwndExact,  h,     kNoHwnd,     Reply) \
  X(UNLOCK,          72, HdrReq,      kText,    kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* value = the lock window; PMERR_UNLOCK_WAIT: value = ms */ \
  X(QUERY_LOCK,      73, HdrReq,      kNoTail,  kAnyConn,   h,      kNoHwnd,     h,     kNoHwnd,     Reply)      /* value = locked, value2 = the lock window */
// clang-format on

enum Op : uint32_t {
#define PLAT_DESK_OP(name, number, ...) name = number,
  PLAT_DESK_REQUESTS(PLAT_DESK_OP)
#undef PLAT_DESK_OP
};

// The values of the tail, conn and handle columns above.
enum Tail : uint8_t { kNoTail, kText, kName, kAnyTail };
enum Conn : uint8_t { kFirst, kAnyConn, kQueueConn };
enum HwndCheck : uint8_t { kNoHwnd, kHwnd, kHwndOrNull, kHwndExact, kHwndMapped };

enum Kind : uint32_t { kProcess = 1, kQueue = 2 };

struct Hdr {
  uint32_t op;
  uint32_t len;  // bytes of the whole packet
};

struct Reply {
  Hdr h;        // op of the request, len of the reply
  int32_t err;  // 0, or an ERROR_ / PMERR_ code
  uint32_t value;
  uint32_t value2;
  uint32_t pad;
};

struct Hello {
  Hdr h;
  uint32_t kind;  // Kind
  uint32_t pid, tid;
  uint32_t addrLen;  // queue: bytes of addr
  char addr[32];
};

struct HelloReply {
  Reply r;  // value = hmq for a queue connection
  uint64_t tableBytes;
  uint64_t arenaBase;
  uint64_t arenaBytes;
};

struct HdrReq {
  Hdr h;
};  // a request that is its header alone (and its tail)
struct HwndReq {
  Hdr h;
  uint32_t hwnd;
  uint32_t pad;
};
struct PairReq {
  Hdr h;
  uint32_t hwnd;
  uint32_t other;
};
struct ValueReq {
  Hdr h;
  uint32_t value;
  uint32_t pad;
};
struct PointReq {
  Hdr h;
  int32_t x, y;
};
// The clipboard requests: tid names the opener with the process; fmt, data and flags as given
// to WinSetClipbrdData (data an arena address for CFI_POINTER, a handle for CFI_HANDLE).
struct ClipReq {
  Hdr h;
  uint32_t tid;
  uint32_t fmt;
  uint32_t data;
  uint32_t flags;
};

struct CreateReq {
  Hdr h;
  uint32_t parent, owner, behind;
  uint32_t style, id;
  int32_t x, y, cx, cy;
  uint32_t cbWords;
  char cls[64];
  // followed by the text, len - sizeof(CreateReq) bytes
};

struct SetPosReq {
  Hdr h;
  uint32_t hwnd, behind;
  int32_t x, y, cx, cy;
  uint32_t fl;
  uint32_t pad;
};

struct SetBitsReq {
  Hdr h;
  uint32_t hwnd;
  int32_t index;  // QWL_STYLE or QWS_ID
  uint32_t data, mask;
};

struct SetWordsReq {
  Hdr h;
  uint32_t hwnd;
  uint32_t offset;  // into the class's window words
  uint32_t size;    // 2, 4 or 8
  uint32_t pad;
  uint64_t value;
};

// Who was active and focused before and after a change; the caller sends the messages.
struct FocusChange {
  uint32_t oldActive, newActive;
  uint32_t oldFocus, newFocus;
};

struct FocusReply {
  Reply r;
  FocusChange fc;
};

struct PosReply {
  Reply r;
  uint32_t oldStyle, newStyle;
  int32_t ox, oy, ocx, ocy;
  int32_t nx, ny, ncx, ncy;
  uint32_t oldState, newState;
  FocusChange fc;
};

struct ArenaReq {
  Hdr h;
  uint32_t addr;
  uint32_t size;
  uint32_t flags;
  uint32_t pid;
  // followed by a name for ALLOC / GET_NAMED
};

struct SemReq {
  Hdr h;
  uint32_t hev;
  uint32_t flags;  // DC_SEM_SHARED
  uint32_t state;  // initially posted
  uint32_t pad;
  // followed by a name for CREATE / OPEN
};

// System hooks (HK_JOURNALPLAYBACK, HK_JOURNALRECORD): the module file and the procedure.
struct HookReq {
  Hdr h;
  int32_t type;  // HK_
  uint32_t pad;
  uint64_t offset;  // of the procedure from the module's load address
  // followed by the module's path
};

// One event of a device. Keys name scan codes; the pointer moves to desktop coordinates.
enum InputKind : uint8_t { kKeyEvent = 1, kMoveEvent = 2, kButtonEvent = 3 };
struct InputEvent {
  uint8_t kind;    // InputKind
  uint8_t scan;    // key: the scan code
  uint8_t up;      // key, button: 1 for a release
  uint8_t button;  // button: 1..3
  int32_t x, y;    // move, button: where the pointer goes first
  uint32_t pad;
};
static_assert(sizeof(InputEvent) == 16);

constexpr uint32_t kMaxInputEvents = 4096;  // per INPUT request

struct InputReq {
  Hdr h;
  uint32_t count;  // InputEvent records after the record
  uint32_t pad;
};

// ---- queue to queue ----------------------------------------------------------------------
// One row per packet between two queues: name, number, record, and the reply the sender waits
// for (void: none).
#define PLAT_PEER_PACKETS(X)                                                  \
  X(PEER_POST, 101, PeerMsg, void)      /* never blocks the sender */         \
  X(PEER_SEND, 102, PeerMsg, SendReply) /* answered on the same connection */ \
  X(PEER_REPLY, 103, SendReply, void)

enum PeerOp : uint32_t {
#define PLAT_PEER_OP(name, number, ...) name = number,
  PLAT_PEER_PACKETS(PLAT_PEER_OP)
#undef PLAT_PEER_OP
};

enum PeerKind : uint32_t {
  kPlain = 0,      // mp1 and mp2 as they are
  kWndParams = 1,  // WM_SETWINDOWPARAMS with a text: payload is the text
  kDestroy = 2,    // carry out WinDestroyWindow(hwnd) on the owner's thread
  kSetText = 3,    // WinSetWindowText on the owner's thread, payload is the text
  // from the daemon's system input queue (posts on the queue connection):
  kInput = 4,     // an input message; a key message goes to the focus window that the
                  // queue has when it takes the message, if the focus is still its own
  kActivate = 5,  // a click activated a window: payload is the FocusChange, whose
                  // messages the queue sends
};

// The painting model's internal message (platform/pm/paint.h): a rectangle to repaint, sent or
// posted to a window of the queue that paints it. mp1 holds the rectangle as four 16-bit
// signed values (left, bottom, right, top from the low end); mp2 the flags. The daemon posts
// it to the desktop window's queue with kExposeScreen when a program ends with windows shown.
constexpr uint32_t kExposeMsg = 0x0FE0;
constexpr uint32_t kExposeChildren = 1;  // the window's children get their parts
constexpr uint32_t kExposePaint = 2;     // paint at once, before answering
constexpr uint32_t kExposeScreen = 4;    // screen coordinates: expose whatever shows there
inline uint64_t PackRect(int32_t l, int32_t b, int32_t r, int32_t t) {
  auto s = [](int32_t v) {
    return (uint64_t)(uint16_t)(int16_t)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
  };
  return s(l) | s(b) << 16 | s(r) << 32 | s(t) << 48;
}

struct PeerMsg {
  Hdr h;
  uint32_t id;    // SEND: the sender's number for the reply
  uint32_t hwnd;  // 0 for a queue message
  uint32_t msg;
  uint32_t time;
  uint64_t mp1, mp2;
  uint32_t kind;  // PeerKind
  uint32_t pad;
  // followed by the payload
};

struct SendReply {
  Hdr h;
  uint32_t id;
  uint32_t pad;
  uint64_t result;
};

// The record and the reply of each request, for code that names a request by its operation:
// Request<SET_POS>::Record is SetPosReq, Request<SET_POS>::Answer is PosReply.
template <Op>
struct Request;
#define PLAT_DESK_TYPES(name, number, record, tail, conn, h1, k1, h2, k2, reply) \
  template <>                                                                    \
  struct Request<name> {                                                         \
    using Record = record;                                                       \
    using Answer = reply;                                                        \
  };
PLAT_DESK_REQUESTS(PLAT_DESK_TYPES)
#undef PLAT_DESK_TYPES

}  // namespace plat::proto

#endif
