/*
 * wintable.h: the layout of the desktop's shared window table and the helpers that read it.
 *
 * The daemon creates the table (a memfd), is its only writer, and hands it to every program of
 * the desktop, which maps it read-only. One sequence counter guards the whole table: the daemon
 * makes it odd before a change and even after, and a reader copies what it needs and retries
 * when the counter moved (a seqlock). Queries of windows therefore cost no round trip.
 *
 * Window handles: 0x80000000 | serial << kSlotBits | slot. The slot indexes the record; the
 * serial grows each time a slot is reused, so a handle is not reused soon. Slot 0 is never used,
 * so the desktop window (slot 1, serial 0) is 0x80000001.
 */
#ifndef PLAT_WINTABLE_H
#define PLAT_WINTABLE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <sched.h>

namespace plat {

constexpr uint32_t kTableMagic = 0x504d5442;  // "PMTB"
constexpr uint32_t kTableVersion = 1;
constexpr uint32_t kSlotBits = 13;
constexpr uint32_t kMaxWindows = 1u << kSlotBits;  // records, slot 0 unused
constexpr uint32_t kSlotMask = kMaxWindows - 1;
constexpr uint32_t kSerialMask = (0x80000000u >> kSlotBits) - 1;
constexpr uint32_t kTextInline = 1024;  // text bytes held in the record (with the NUL)
constexpr uint32_t kClassMax = 64;      // class name with its NUL
constexpr uint32_t kWordsMax = 128;     // window words beyond the standard ones
constexpr uint32_t kMaxQueues = 1024;   // queue records, slot 0 unused
constexpr uint32_t kAddrMax = 32;       // abstract socket address of a queue
constexpr uint32_t kSettingsMax = 4096;
constexpr uint32_t kSysValues = 96;

constexpr uint32_t kHwndBit = 0x80000000u;

inline uint32_t SlotOf(uint32_t h) { return h & kSlotMask; }
inline uint32_t MakeHwnd(uint32_t serial, uint32_t slot) {
  return kHwndBit | ((serial & kSerialMask) << kSlotBits) | slot;
}

// One window. Relations are handles (0 when none). Children are a doubly linked list in
// stacking order: `top` is the topmost child, `next` goes down, `prev` up.
struct WinRec {
  uint32_t hwnd;  // 0 when the slot is free
  uint32_t parent;
  uint32_t owner;
  uint32_t top;     // topmost child
  uint32_t bottom;  // bottom-most child
  uint32_t next;    // sibling below
  uint32_t prev;    // sibling above
  uint32_t style;
  uint32_t id;
  int32_t x, y, cx, cy;
  uint32_t state;            // SWP_MINIMIZE / SWP_MAXIMIZE while in that state
  int32_t rx, ry, rcx, rcy;  // position to restore from the minimized or maximized state
  uint32_t hmq;              // owning queue (handle), 0 for the desktop's own windows
  uint32_t pid, tid;         // process and thread of the owning queue
  uint32_t textLen;          // full length; more than kTextInline-1 means the daemon holds the rest
  uint32_t cbWords;          // window words of the class
  uint32_t focusSave;        // last focus window inside this (top-level) window
  char cls[kClassMax];
  char text[kTextInline];
  uint8_t words[kWordsMax];
};

// One message queue: the thread that owns it and where its peers reach it.
struct QueueRec {
  uint32_t hmq;  // 0 when free
  uint32_t pid, tid;
  uint32_t addrLen;  // bytes of addr used (abstract name, first byte 0)
  char addr[kAddrMax];
};

struct TableHeader {
  uint32_t magic;
  uint32_t version;
  std::atomic<uint32_t> seq;  // odd while the daemon writes
  uint32_t daemonPid;
  uint32_t desktop;  // handle of the desktop window
  uint32_t object;   // handle of the object window
  uint32_t active;   // active top-level window
  uint32_t focus;
  uint32_t capture;
  int32_t ptrX, ptrY;
  uint32_t pointer;                  // pointer shown
  uint32_t shellPid;                 // process that owns the desktop window, 0 = the daemon
  std::atomic<uint32_t> holdsEnded;  // grows each time a process's hold on an arena object
                                     // ends (freed, or the process ended)
  int64_t clockBaseNs;               // CLOCK_MONOTONIC at desktop start: WinGetCurrentTime's zero
  int32_t sysValues[kSysValues];
  char name[64];
  char settings[kSettingsMax];  // "key=value\n" lines
  // The screen: a framebuffer in the arena at screenAddr, screenBytes long, lines bottom first,
  // each ((screenBits * screenCx + 31) / 32) * 4 bytes; pels of 8 bits index the system palette,
  // 16 bits are 5-6-5, 24 bits blue-green-red bytes. Every program draws into it directly.
  uint32_t screenAddr;
  uint32_t screenBytes;
  int32_t screenCx, screenCy, screenBits;
  // The system input queue's keyboard: per scan code 0x80 while the key is down, 0x01 while
  // its toggle bit is set (flipped on every press).
  uint8_t physKeys[128];
  uint32_t hooks;  // bit 1 << HK_ of every system hook installed
  uint32_t pad2;
};

struct Table {
  TableHeader hdr;
  QueueRec queues[kMaxQueues];
  WinRec wins[kMaxWindows];
};

constexpr size_t kTableBytes = (sizeof(Table) + 4095) & ~size_t(4095);

// Runs f (which copies out of the table) until it ran without a concurrent write.
// A daemon that died in the middle of a write leaves the counter odd; after a few seconds of
// waiting the reader takes what is there rather than hang.
template <class F>
inline auto SeqRead(const Table *t, F f) {
  for (uint32_t spins = 0;; spins++) {
    uint32_t s1 = t->hdr.seq.load(std::memory_order_acquire);
    if ((s1 & 1) && spins < (1u << 24)) {
#if defined(__x86_64__)
      __builtin_ia32_pause();
#endif
      if (spins > 1000) sched_yield();
      continue;
    }
    auto r = f();
    std::atomic_thread_fence(std::memory_order_acquire);
    if (t->hdr.seq.load(std::memory_order_relaxed) == s1 || (s1 & 1)) return r;
  }
}

// The record of h, or nullptr when h names no live window. Call inside SeqRead.
inline const WinRec *RecOf(const Table *t, uint32_t h) {
  if (!(h & kHwndBit)) return nullptr;
  const WinRec *r = &t->wins[SlotOf(h)];
  return r->hwnd == h && SlotOf(h) != 0 ? r : nullptr;
}

inline const QueueRec *QueueOf(const Table *t, uint32_t hmq) {
  uint32_t slot = hmq & (kMaxQueues - 1);
  if (slot == 0) return nullptr;
  const QueueRec *q = &t->queues[slot];
  return q->hmq == hmq ? q : nullptr;
}

}  // namespace plat

#endif
