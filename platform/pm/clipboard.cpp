// clipboard.cpp: the clipboard calls of a desktop program, and the text helpers the controls use
// for cut, copy and paste. The clipboard itself is the desktop's (platform/desktop/clipboard.cpp):
// one thread has it open at a time, and WinOpenClipbrd waits for it, up to kOpenWaitMs (a holder
// that ends lets go at once). Text data is giveable shared memory of the
// arena that passes to the clipboard with WinSetClipbrdData; a reader reads it in place while it
// has the clipboard open.

#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "arena.h"
#include "bsemem.h"
#include "client.h"
#include "plat.h"

using namespace plat;

namespace {

constexpr int kOpenWaitMs = 5000;
constexpr int kOpenStepMs = 5;

uint32_t Tid() { return (uint32_t)gettid(); }

int32_t Clip(uint32_t op, uint32_t fmt = 0, uint32_t data = 0, uint32_t flags = 0,
             uint32_t *value = nullptr, uint32_t *value2 = nullptr) {
  proto::ClipReq rq{{op, sizeof rq}, Tid(), fmt, data, flags};
  proto::Reply r{};
  if (RequestText(&rq, sizeof rq, nullptr, 0, &r, sizeof r) < (ssize_t)sizeof r)
    return PMERR_NO_DESKTOP;
  if (value) *value = r.value;
  if (value2) *value2 = r.value2;
  return r.err;
}

BOOL Done(int32_t err) {
  if (err) {
    SetError((ERRORID)err);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

extern "C" {

BOOL APIENTRY WinOpenClipbrd(HAB) {
  for (int waited = 0;; waited += kOpenStepMs) {
    int32_t err = Clip(proto::CLIP_OPEN);
    if (err != PMERR_CLIPBOARD_BUSY || waited >= kOpenWaitMs) return Done(err);
    struct timespec ts = {0, kOpenStepMs * 1000000L};
    nanosleep(&ts, nullptr);
  }
}

BOOL APIENTRY WinCloseClipbrd(HAB) { return Done(Clip(proto::CLIP_CLOSE)); }

BOOL APIENTRY WinEmptyClipbrd(HAB) {
  uint32_t owner = 0;
  int32_t err = Clip(proto::CLIP_EMPTY, 0, 0, 0, &owner);
  if (!err && owner) WinSendMsg(owner, WM_DESTROYCLIPBOARD, MPVOID, MPVOID);
  return Done(err);
}

BOOL APIENTRY WinSetClipbrdData(HAB, ULONG ulData, ULONG fmt, ULONG rgfFmtInfo) {
  return Done(Clip(proto::CLIP_SET, fmt, ulData, rgfFmtInfo));
}

ULONG APIENTRY WinQueryClipbrdData(HAB, ULONG fmt) {
  uint32_t data = 0;
  int32_t err = Clip(proto::CLIP_QUERY, fmt, 0, 0, &data);
  if (err) {
    SetError((ERRORID)err);
    return 0;
  }
  return data;
}

BOOL APIENTRY WinQueryClipbrdFmtInfo(HAB, ULONG fmt, PULONG prgfFmtInfo) {
  uint32_t data = 0, flags = 0;
  int32_t err = Clip(proto::CLIP_QUERY, fmt, 0, 0, &data, &flags);
  if (!err && prgfFmtInfo) *prgfFmtInfo = flags;
  return Done(err);
}

ULONG APIENTRY WinEnumClipbrdFmts(HAB, ULONG fmt) {
  uint32_t next = 0;
  return Clip(proto::CLIP_ENUM, fmt, 0, 0, &next) ? 0 : next;
}

BOOL APIENTRY WinSetClipbrdOwner(HAB, HWND hwnd) { return Done(Clip(proto::CLIP_OWNER, 0, hwnd)); }

HWND APIENTRY WinQueryClipbrdOwner(HAB) {
  uint32_t owner = 0;
  return Clip(proto::CLIP_OWNER, 1, 0, 0, &owner) ? NULLHANDLE : owner;
}

}  // extern "C"

bool plat::PutClipboardText(unsigned long hab, std::string_view text) {
  if (!WinOpenClipbrd(hab)) return false;
  bool ok = false;
  PVOID mem = nullptr;
  if (WinEmptyClipbrd(hab) &&
      DosAllocSharedMem(&mem, nullptr, (ULONG)text.size() + 1,
                        PAG_COMMIT | PAG_READ | PAG_WRITE | OBJ_GIVEABLE) == 0) {
    std::memcpy(mem, text.data(), text.size());
    static_cast<char *>(mem)[text.size()] = 0;
    ok = WinSetClipbrdData(hab, (ULONG)(uintptr_t)mem, CF_TEXT, CFI_POINTER);
    if (!ok) DosFreeMem(mem);  // taken, it is the clipboard's
  }
  WinCloseClipbrd(hab);
  return ok;
}

bool plat::GetClipboardText(unsigned long hab, std::string &text) {
  if (!WinOpenClipbrd(hab)) return false;
  uintptr_t data = WinQueryClipbrdData(hab, CF_TEXT);
  ULONG size = 0, flags = 0;
  bool ok = data >= kArenaBase && data < kArenaBase + kArenaBytes &&
            DosQueryMem(reinterpret_cast<PVOID>(data), &size, &flags) == 0;
  if (ok) {
    // The text is read in place; a text without its zero ends where its memory does.
    const char *p = reinterpret_cast<const char *>(data);
    text.assign(p, strnlen(p, size));
  }
  WinCloseClipbrd(hab);
  return ok;
}
