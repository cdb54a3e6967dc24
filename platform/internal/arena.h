/*
 * arena.h: where the desktop's shared arena lives and how its first megabyte is laid out.
 *
 * The daemon creates the arena (a memfd) and every program of the desktop maps it read-write at
 * kArenaBase, the same address everywhere, below 4 GiB. The first kSemAreaBytes hold the event
 * semaphore records; the rest is handed out in whole pages by DosAllocSharedMem. Which process
 * may use which object is the daemon's book-keeping; the bytes themselves are plain shared
 * memory, and a semaphore is a futex word that any process of the desktop can post or wait on.
 */
#ifndef PLAT_ARENA_H
#define PLAT_ARENA_H

#include <atomic>
#include <cstdint>

namespace plat {

constexpr uintptr_t kArenaBase = 0x40000000u;
constexpr uint64_t kArenaBytes = 256ull << 20;
constexpr uint64_t kSemAreaBytes = 1ull << 20;
constexpr uint32_t kPage = 4096;
constexpr uint32_t kMaxSems = kSemAreaBytes / 16;
constexpr uint32_t kSemHandleBase = 0x53000000u;  // HEV = base + record index

struct SemRec {
  std::atomic<uint32_t> posted;  // futex word: 1 while posted
  std::atomic<uint32_t> count;   // posts since the last reset
  uint32_t live;                 // 1 while the semaphore exists (daemon writes)
  uint32_t serial;
};
static_assert(sizeof(SemRec) == 16, "semaphore records are 16 bytes");

inline SemRec *SemAt(uint32_t index) { return reinterpret_cast<SemRec *>(kArenaBase) + index; }

}  // namespace plat

#endif
