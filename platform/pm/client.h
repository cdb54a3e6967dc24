/*
 * client.h: the desktop connection inside a desktop program. One Process per program (its
 * connection to the daemon, the mapped window table and arena, the window procedures and
 * classes of its windows) and one Queue per thread that created a message queue (its own
 * daemon connection, its listening socket for other queues, its posted messages and timers).
 * The pieces of pm/ share these; nothing here is public.
 */
#ifndef PM_CLIENT_H
#define PM_CLIENT_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "deskproto.h"
#include "os2def.h"
#include "plat.h"
#include "pmwin.h"
#include "wintable.h"

namespace plat {

struct ClassDef {
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG cbWords = 0;
};

struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG interval;
  int64_t due;  // ms of the desktop clock
};

struct Queue {
  HMQ hmq = 0;
  uint32_t tid = 0;
  int dfd = -1;                           // connection to the daemon
  int lfd = -1;                           // listening socket for other queues
  std::vector<int> in;                    // accepted connections from other queues
  std::unordered_map<uint32_t, int> out;  // target queue -> our connection to it
  std::deque<QMSG> posted;
  std::deque<proto::FocusChange> activations;  // in the order of their kActivation messages
  std::map<uint32_t, uint64_t> replies;        // send id -> result, arrived out of turn
  std::vector<Timer> timers;
  uint32_t nextId = 1;
  int inSend = 0;        // sends being handled by this thread
  bool foreign = false;  // the message being handled came from another program
  bool lost = false;     // the daemon connection is gone
  // Hooks of this queue (HK_INPUT, HK_MSGFILTER, HK_SENDMSG), the most recent last.
  std::vector<std::pair<LONG, PFN>> hooks;
  // Keys as the queue's messages have shown them: per VK_, 0x80 down, 0x01 toggled.
  uint8_t keys[256] = {};
  bool lastTaken = false;  // WinQueryMsgTime / WinQueryMsgPos
  ULONG lastTime = 0;
  POINTL lastPos{};
  // Receive buffers of the queue's connections (incoming, daemon, replies). They live as long
  // as the queue: a queue destroyed at thread end still reads its connections.
  std::vector<char> inBuf, daemonBuf, replyBuf;
};

struct Process {
  std::mutex mu;  // connecting, the process connection's requests
  bool tried = false;
  std::atomic<bool> ok{false};
  int fd = -1;
  const Table *t = nullptr;
  std::string name;

  std::mutex clsMu;
  std::map<std::string, ClassDef> classes;

  std::shared_mutex winMu;  // window procedures of this program's windows
  std::unordered_map<uint32_t, PFNWP> procs;

  std::mutex postMu;  // connections for posts from threads without a queue
  std::unordered_map<uint32_t, int> postOut;

  std::mutex enumMu;
  std::unordered_map<uint32_t, std::vector<HWND>> enums;
  uint32_t nextEnum = 1;
};

Process &Proc();
Queue *CurQueue();  // the calling thread's queue, or nullptr
void SetCurQueue(Queue *q);
void SetError(ERRORID e);
ERRORID TakeError();
const Table *Tab();  // nullptr when not connected

// One request to the daemon on the calling thread's queue connection (or the process
// connection). Returns the reply's size, or -1 when the desktop is gone. Posts that the daemon
// puts on a queue connection meanwhile are kept in the queue.
ssize_t Request(const void *req, size_t n, void *reply, size_t cap);
// RequestText, SimpleRequest and Connected are in plat.h: the control-program services use them.

HWND RealHwnd(HWND h);                          // HWND_DESKTOP / HWND_OBJECT to their real handles
bool ReadRec(HWND h, WinRec &out);              // a consistent copy of the record
int64_t NowMs();                                // the desktop clock
int ConnectTo(const char *addr, uint32_t len);  // a connection to a queue, or -1

MRESULT CallProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void SendFocusChange(const proto::FocusChange &fc);
void ForgetWindows(const std::vector<HWND> &gone);

// Marks in QMSG::reserved of a message the daemon's input queue posted (even numbers: bit 0 is
// msg.cpp's mark of a post from another program); cleared before the program sees the message.
constexpr ULONG kFromInput = 0x494E5054;   // an input message
constexpr ULONG kInputTaken = 0x494E5056;  // one that TakeInput has seen
constexpr ULONG kActivation = 0x41435456;  // a click's activation: mp1 points at nothing; the
                                           // FocusChange travels in the queue's side list
// Keeps a post that arrived on the queue's daemon connection (n bytes at p, a PeerMsg).
void KeepDaemonPost(Queue *q, const char *p, size_t n);
// Called when the queue takes a message the input queue posted: key messages go to the focus
// window the queue has now, the keyboard state follows; false when the message is to be skipped.
bool TakeInput(Queue *q, QMSG &m);
// The queue's HK_INPUT hooks: true when one of them discards the message.
bool InputHooksDiscard(Queue *q, QMSG &m);
void CallSendHooks(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// A key the queue hands out: the focus window's WM_TRANSLATEACCEL may turn it into a command.
void TranslateKey(QMSG &m);

}  // namespace plat

#endif
