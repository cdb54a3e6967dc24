/*
 * ctlmem.cpp: the check every control makes of a pointer that a message hands it. Inside the
 * desktop's arena a pointer means the same bytes in every program; outside it, only a pointer
 * of this program's own is meaningful, so one from another program is refused.
 */
#include "arena.h"
#include "ctlpriv.h"
#include "plat.h"

#include <cstring>

namespace {

bool InArena(uintptr_t a, size_t n) {
  return a >= plat::kArenaBase && n <= plat::kArenaBytes && a - plat::kArenaBase <= plat::kArenaBytes - n;
}

}  // namespace

bool ctl::CanReach(const void *p, size_t n) {
  if (!p) return false;
  if (InArena(reinterpret_cast<uintptr_t>(p), n)) return true;
  return !plat::InMessageFromOtherProgram();
}

bool ctl::ReadString(const char *p, size_t max, std::string &out) {
  if (!p) return false;
  auto a = reinterpret_cast<uintptr_t>(p);
  size_t len;
  if (InArena(a, 1)) {
    size_t room = plat::kArenaBase + plat::kArenaBytes - a;
    len = strnlen(p, room < max ? room : max);
    if (len == room && len < max) return false;  // runs off the end of the arena
  } else {
    if (plat::InMessageFromOtherProgram()) return false;
    len = strnlen(p, max);
  }
  out.assign(p, len);
  return true;
}
