/*
 * deskproto.h: the conversation between desktop programs and the daemon, and between two
 * programs' message queues. Every packet is one SOCK_SEQPACKET message that starts with a Hdr
 * (its operation and its total length). Each request below names its record and its reply; every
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
constexpr uint32_t kMaxText   = kMaxPacket - 256;
constexpr uint32_t kNameMax   = 256;      // shared memory and semaphore names, with NUL

enum Op : uint32_t {
  // connection set-up
  HELLO           = 1,   // Hello                          -> HelloReply (+ 2 fds for kProcess)
  // windows; only on queue connections, the calling queue becomes the owner of new windows
  CREATE_WINDOW   = 10,  // CreateReq + text               -> Reply value = hwnd
  DESTROY_WINDOW  = 11,  // HwndReq                        -> FocusReply (activation moved)
  SET_POS         = 12,  // SetPosReq                      -> PosReply
  SET_BITS        = 13,  // SetBitsReq                     -> Reply value = old, value2 = new
  SET_TEXT        = 14,  // HwndReq + text                 -> Reply
  GET_TEXT        = 15,  // HwndReq                        -> Reply + text (whole)
  SET_WORDS       = 16,  // SetWordsReq                    -> Reply
  SET_PARENT      = 17,  // PairReq (hwnd, other)          -> FocusReply
  SET_OWNER       = 18,  // PairReq                        -> Reply
  SET_ACTIVE      = 19,  // HwndReq                        -> FocusReply
  SET_FOCUS       = 20,  // HwndReq (0: no focus)          -> FocusReply
  SET_POINTER_POS = 21,  // PointReq                       -> Reply
  SET_POINTER     = 22,  // ValueReq                       -> Reply
  SET_CAPTURE     = 23,  // HwndReq                        -> Reply
  CLAIM_DESKTOP   = 24,  // Hdr: the caller's queue owns the desktop window -> Reply
  STOP_DESKTOP    = 25,  // Hdr: the desktop stops after answering        -> Reply
  SET_BOTTOM_MOST = 26,  // HwndReq: a top-level window of the desktop's owner stays below
                         // its siblings (the desktop folder)              -> Reply
  NEXT_CASCADE    = 27,  // Hdr: the next shell position's step (0..7), one counter for the
                         // whole desktop                                  -> Reply value = step
  // control-program services; any connection
  LOG_EVENT       = 40,  // Hdr + text                     -> Reply
  GET_EVENTS      = 41,  // Hdr                            -> Reply + text (lines)
  ARENA_ALLOC     = 42,  // ArenaReq + name (may be empty) -> Reply value = address
  ARENA_GET_NAMED = 43,  // ArenaReq + name                -> Reply value = address
  ARENA_GET       = 44,  // ArenaReq (addr)                -> Reply
  ARENA_GIVE      = 45,  // ArenaReq (addr, pid, flags)    -> Reply
  ARENA_FREE      = 46,  // ArenaReq (addr)                -> Reply
  SEM_CREATE      = 47,  // SemReq + name (may be empty)   -> Reply value = hev
  SEM_OPEN        = 48,  // SemReq + name, or hev          -> Reply value = hev
  SEM_CLOSE       = 49,  // SemReq (hev)                   -> Reply
  ARENA_QUERY     = 50,  // ArenaReq (addr)                -> Reply value = size, value2 = flags
  // later stages of the desktop: declared, answered with PMERR_NOT_IMPLEMENTED
  SET_HOOK        = 60,
  RELEASE_HOOK    = 61,
  CLIPBOARD       = 62,
  PAINT           = 63,
  INPUT           = 64,  // an event for the system input queue
};

enum Kind : uint32_t { kProcess = 1, kQueue = 2 };

struct Hdr {
  uint32_t op;
  uint32_t len;     // bytes of the whole packet
};

struct Reply {
  Hdr      h;       // op of the request, len of the reply
  int32_t  err;     // 0, or an ERROR_ / PMERR_ code
  uint32_t value;
  uint32_t value2;
  uint32_t pad;
};

struct Hello {
  Hdr      h;
  uint32_t kind;    // Kind
  uint32_t pid, tid;
  uint32_t addrLen; // queue: bytes of addr
  char     addr[32];
};

struct HelloReply {
  Reply    r;       // value = hmq for a queue connection
  uint64_t tableBytes;
  uint64_t arenaBase;
  uint64_t arenaBytes;
};

struct HwndReq  { Hdr h; uint32_t hwnd; uint32_t pad; };
struct PairReq  { Hdr h; uint32_t hwnd; uint32_t other; };
struct ValueReq { Hdr h; uint32_t value; uint32_t pad; };
struct PointReq { Hdr h; int32_t x, y; };

struct CreateReq {
  Hdr      h;
  uint32_t parent, owner, behind;
  uint32_t style, id;
  int32_t  x, y, cx, cy;
  uint32_t cbWords;
  char     cls[64];
  // followed by the text, len - sizeof(CreateReq) bytes
};

struct SetPosReq {
  Hdr      h;
  uint32_t hwnd, behind;
  int32_t  x, y, cx, cy;
  uint32_t fl;
  uint32_t pad;
};

struct SetBitsReq {
  Hdr      h;
  uint32_t hwnd;
  int32_t  index;   // QWL_STYLE or QWS_ID
  uint32_t data, mask;
};

struct SetWordsReq {
  Hdr      h;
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
  Reply       r;
  FocusChange fc;
};

struct PosReply {
  Reply       r;
  uint32_t    oldStyle, newStyle;
  int32_t     ox, oy, ocx, ocy;
  int32_t     nx, ny, ncx, ncy;
  uint32_t    oldState, newState;
  FocusChange fc;
};

struct ArenaReq {
  Hdr      h;
  uint32_t addr;
  uint32_t size;
  uint32_t flags;
  uint32_t pid;
  // followed by a name for ALLOC / GET_NAMED
};

struct SemReq {
  Hdr      h;
  uint32_t hev;
  uint32_t flags;   // DC_SEM_SHARED
  uint32_t state;   // initially posted
  uint32_t pad;
  // followed by a name for CREATE / OPEN
};

// ---- queue to queue ----------------------------------------------------------------------
enum PeerOp : uint32_t {
  PEER_POST  = 101,   // PeerMsg, no answer
  PEER_SEND  = 102,   // PeerMsg, answered by SendReply
  PEER_REPLY = 103,   // SendReply
};

enum PeerKind : uint32_t {
  kPlain      = 0,    // mp1 and mp2 as they are
  kWndParams  = 1,    // WM_SETWINDOWPARAMS with a text: payload is the text
  kDestroy    = 2,    // carry out WinDestroyWindow(hwnd) on the owner's thread
  kSetText    = 3,    // WinSetWindowText on the owner's thread, payload is the text
};

struct PeerMsg {
  Hdr      h;
  uint32_t id;        // SEND: the sender's number for the reply
  uint32_t hwnd;      // 0 for a queue message
  uint32_t msg;
  uint32_t time;
  uint64_t mp1, mp2;
  uint32_t kind;      // PeerKind
  uint32_t pad;
  // followed by the payload
};

struct SendReply {
  Hdr      h;
  uint32_t id;
  uint32_t pad;
  uint64_t result;
};

}  // namespace plat::proto

#endif
