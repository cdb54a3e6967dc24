/*
 * ctlmem.cpp: reading and writing memory that a message hands to a control. Inside the
 * desktop's arena (mapped at the same address in every program) an address means the same bytes
 * in every program; outside it only an address of the control's own program means anything, so
 * one that another program sent is refused. Neither kind is trusted further: an arena address is
 * checked against the arena's bounds, and any other address is read or written through
 * process_vm_readv / process_vm_writev on this process, which fail with EFAULT on memory that is
 * not mapped so, instead of faulting. A control answers FALSE / 0 when a check or a copy fails.
 */
#include "ctlpriv.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "arena.h"
#include "plat.h"

namespace {

bool InArena(const void *p, size_t n) {
  auto a = reinterpret_cast<uintptr_t>(p);
  return a >= plat::kArenaBase && n <= plat::kArenaBytes &&
         a - plat::kArenaBase <= plat::kArenaBytes - n;
}

// Copies n bytes through the kernel; true when all of them were copied.
bool KernelCopy(void *dst, const void *src, size_t n, bool write) {
  iovec local{write ? const_cast<void *>(src) : dst, n};
  iovec remote{write ? dst : const_cast<void *>(src), n};
  ssize_t done = write ? process_vm_writev(getpid(), &local, 1, &remote, 1, 0)
                       : process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  return done == static_cast<ssize_t>(n);
}

// Copies between the control's memory and an address: one a message handed in (refused outside
// the arena when another program sent the message), or one the control's own program stored.
bool Copy(void *dst, const void *src, size_t n, bool write, bool fromMessage = true) {
  if (n == 0) return true;
  if (!src || !dst) return false;
  const void *msgAddr = write ? dst : src;
  if (InArena(msgAddr, n)) {
    std::memcpy(dst, src, n);
    return true;
  }
  if (fromMessage && plat::InMessageFromOtherProgram()) return false;
  return KernelCopy(dst, src, n, write);
}

}  // namespace

bool ctl::CanReach(const void *p, size_t n) {
  if (!p) return false;
  return InArena(p, n) || !plat::InMessageFromOtherProgram();
}

bool ctl::ReadBytes(void *dst, const void *src, size_t n) { return Copy(dst, src, n, false); }

bool ctl::ReadOwnBytes(void *dst, const void *src, size_t n) {
  return Copy(dst, src, n, false, false);
}

bool ctl::WriteBytes(void *dst, const void *src, size_t n) { return Copy(dst, src, n, true); }

namespace {

bool ReadTextFrom(const char *p, size_t max, std::string &out, bool fromMessage) {
  out.clear();
  if (!p) return false;
  char chunk[256];
  while (out.size() < max) {
    // Never read across a page boundary in one step: the next page may not be mapped although
    // the text ends before it.
    auto a = reinterpret_cast<uintptr_t>(p) + out.size();
    size_t n = std::min<size_t>({sizeof chunk, max - out.size(), plat::kPage - a % plat::kPage});
    if (!Copy(chunk, reinterpret_cast<const char *>(a), n, false, fromMessage)) return false;
    const void *end = std::memchr(chunk, 0, n);
    if (end) {
      out.append(chunk, static_cast<const char *>(end) - chunk);
      return true;
    }
    out.append(chunk, n);
  }
  return true;
}

}  // namespace

bool ctl::ReadText(const char *p, size_t max, std::string &out) {
  return ReadTextFrom(p, max, out, true);
}

bool ctl::ReadOwnText(const char *p, size_t max, std::string &out) {
  return ReadTextFrom(p, max, out, false);
}

void *ctl::ArenaPointer(ULONG address) {
  return reinterpret_cast<void *>(static_cast<uintptr_t>(address));
}
