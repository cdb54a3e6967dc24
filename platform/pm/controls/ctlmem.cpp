/*
 * ctlmem.cpp: reading and writing memory that a message hands to a control. A program of
 * another process passes addresses in the desktop's arena (mapped at the same address in every
 * program); the control's own program may pass any of its own pointers. Neither is trusted: an
 * arena address is checked against the arena's bounds, any other address is read or written
 * through process_vm_readv / process_vm_writev on this process, which fail with EFAULT on memory
 * that is not mapped so, instead of faulting. A control answers FALSE / 0 when a copy fails.
 */
#include "ctlpriv.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "arena.h"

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

}  // namespace

bool ctl::ReadBytes(void *dst, const void *src, size_t n) {
  if (n == 0) return true;
  if (!src || !dst) return false;
  if (InArena(src, n)) {
    std::memcpy(dst, src, n);
    return true;
  }
  return KernelCopy(dst, src, n, false);
}

bool ctl::WriteBytes(void *dst, const void *src, size_t n) {
  if (n == 0) return true;
  if (!src || !dst) return false;
  if (InArena(dst, n)) {
    std::memcpy(dst, src, n);
    return true;
  }
  return KernelCopy(dst, src, n, true);
}

bool ctl::ReadText(const char *p, size_t max, std::string &out) {
  out.clear();
  if (!p) return false;
  char chunk[256];
  while (out.size() < max) {
    // Never read across a page boundary in one step: the next page may not be mapped although
    // the text ends before it.
    auto a = reinterpret_cast<uintptr_t>(p) + out.size();
    size_t n = std::min<size_t>({sizeof chunk, max - out.size(), plat::kPage - a % plat::kPage});
    if (!ReadBytes(chunk, reinterpret_cast<const char *>(a), n)) return false;
    const void *end = std::memchr(chunk, 0, n);
    if (end) {
      out.append(chunk, static_cast<const char *>(end) - chunk);
      return true;
    }
    out.append(chunk, n);
  }
  return true;
}

void *ctl::ArenaPointer(ULONG address) {
  return reinterpret_cast<void *>(static_cast<uintptr_t>(address));
}
