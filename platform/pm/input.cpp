// input.cpp: the program's side of the system input queue and the hooks. Input messages that
// the daemon posts are taken here: a key message goes to the focus window the queue has when
// it takes it (the focus may have moved since the key was pressed, by an earlier key), a
// message for a window that has gone is skipped, and the queue's keyboard state
// (WinGetKeyState) follows what the queue has taken. System-wide journal hooks are installed
// in the daemon by module path and procedure offset; the hooks of one queue (HK_INPUT,
// HK_MSGFILTER, HK_SENDMSG) are called here, in the program, and the keys it hands out are
// translated through the accelerator tables (TranslateKey).

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "bsedos.h"
#include "client.h"
#include "deskproto.h"
#include "plat.h"

namespace plat {

namespace {
// A hook procedure as its type (through void (*)(void), which any function pointer converts to).
template <class F>
F As(PFN p) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(p));
}
}  // namespace

bool TakeInput(Queue *q, QMSG &m) {
  const Table *t = Tab();
  if (!t) return false;
  if (m.msg == WM_CHAR) {
    HWND focus = t->hdr.focus;
    WinRec r;
    if (focus && focus != m.hwnd && ReadRec(focus, r) && r.hmq == q->hmq) m.hwnd = focus;
    unsigned vk = (unsigned)(((uintptr_t)m.mp2 >> 16) & 0xFFFF);
    unsigned flags = (unsigned)((uintptr_t)m.mp1 & 0xFFFF);
    if (vk && vk < 256) {
      if (flags & KC_KEYUP) {
        q->keys[vk] &= (uint8_t)~0x80;
      } else {
        if (!(q->keys[vk] & 0x80)) q->keys[vk] ^= 1;
        q->keys[vk] |= 0x80;
      }
    }
  } else if (m.msg >= WM_BUTTON1DOWN && m.msg <= WM_BUTTON3DBLCLK) {
    unsigned button = (m.msg - WM_BUTTON1DOWN) / 3 + VK_BUTTON1;
    bool up = (m.msg - WM_BUTTON1DOWN) % 3 == 1;
    if (up)
      q->keys[button] &= (uint8_t)~0x80;
    else
      q->keys[button] |= 0x80;
  }
  WinRec r;
  if (!m.hwnd || !ReadRec(m.hwnd, r) || r.hmq != q->hmq) return false;
  if (m.msg == WM_MOUSEMOVE || (m.msg >= WM_BUTTON1DOWN && m.msg <= WM_BUTTON3DBLCLK)) {
    // The window says what the pointer is over: HT_DISCARD and HT_ERROR drop the message;
    // the answer goes to the message's mp2 (low word) beside the key flags.
    SHORT ht = SHORT1FROMMR(CallProc(m.hwnd, WM_HITTEST, m.mp1, MPVOID));
    if (ht == HT_DISCARD || ht == HT_ERROR) return false;
    m.mp2 = MPFROM2SHORT((USHORT)ht, SHORT2FROMMP(m.mp2));
  }
  return true;
}

bool InputHooksDiscard(Queue *q, QMSG &m) {
  for (auto it = q->hooks.rbegin(); it != q->hooks.rend(); ++it)
    if (it->first == HK_INPUT && As<PFNINPUTHOOK>(it->second)(0, &m, PM_REMOVE)) return true;
  return false;
}

// As PM does in WinGetMsg: a key press (or the release of a key pressed alone) goes to the focus
// window as WM_TRANSLATEACCEL first; it travels up the parents to the frames, whose
// accelerator tables (and the system table) may rewrite it as a WM_COMMAND, WM_SYSCOMMAND or
// WM_HELP with CMDSRC_ACCELERATOR.
void TranslateKey(QMSG &m) {
  if (m.msg != WM_CHAR || !m.hwnd) return;
  unsigned flags = (unsigned)((uintptr_t)m.mp1 & 0xFFFF);
  if ((flags & KC_KEYUP) && !(flags & KC_LONEKEY)) return;
  WinSendMsg(m.hwnd, WM_TRANSLATEACCEL, (MPARAM)&m, MPVOID);
}

void CallSendHooks(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Queue *q = CurQueue();
  if (!q) return;
  SMHSTRUCT smh{mp2, mp1, msg, hwnd, 0};
  WinRec r;
  bool inter = ReadRec(hwnd, r) && r.hmq != q->hmq;
  auto hooks = q->hooks;  // a hook may change the list
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (it->first == HK_SENDMSG) As<PFNSENDMSGHOOK>(it->second)(0, &smh, inter);
}

}  // namespace plat

using namespace plat;

namespace {

BOOL Fail(ERRORID e) {
  SetError(e);
  return FALSE;
}

// The module file of hmod and the offset of pfn in it; false when pfn does not lie in it.
bool Locate(HMODULE hmod, PFN pfn, std::string &path, uint64_t &offset) {
  char name[PATH_MAX];
  if (DosQueryModuleName(hmod, sizeof name, name) != NO_ERROR) return false;
  Dl_info info;
  if (!dladdr(reinterpret_cast<void *>(pfn), &info) || !info.dli_fname) return false;
  char a[PATH_MAX], b[PATH_MAX];
  if (!realpath(name, a) || !realpath(info.dli_fname, b) || strcmp(a, b) != 0) return false;
  void *h = dlopen(a, RTLD_LAZY | RTLD_NOLOAD);
  struct link_map *lm = nullptr;
  bool ok = h && dlinfo(h, RTLD_DI_LINKMAP, &lm) == 0 && lm;
  uintptr_t base = ok ? lm->l_addr : 0;
  if (h) dlclose(h);
  if (!ok || reinterpret_cast<uintptr_t>(pfn) < base) return false;
  path = a;
  offset = reinterpret_cast<uintptr_t>(pfn) - base;
  return true;
}

BOOL SystemHook(proto::Op op, LONG type, PFN pfn, HMODULE hmod) {
  if (type != HK_JOURNALPLAYBACK && type != HK_JOURNALRECORD) return Fail(PMERR_NOT_IMPLEMENTED);
  std::string path;
  proto::HookReq rq{};
  if (!pfn || !Locate(hmod, pfn, path, rq.offset)) return Fail(PMERR_INVALID_PARAMETERS);
  rq.h = {op, (uint32_t)(sizeof rq + path.size())};
  rq.type = type;
  proto::Reply r{};
  ssize_t n = RequestText(&rq, sizeof rq, path.data(), path.size(), &r, sizeof r);
  if (n != (ssize_t)sizeof r) return Fail(PMERR_NO_DESKTOP);
  return r.err ? Fail(r.err) : TRUE;
}

Queue *QueueOfHook(HMQ hmq) {
  Queue *q = CurQueue();
  if (!q || (hmq != HMQ_CURRENT && hmq != q->hmq)) return nullptr;
  return q;
}

}  // namespace

extern "C" {

BOOL APIENTRY WinSetHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod) {
  if (hmq == NULLHANDLE) return SystemHook(proto::SET_HOOK, iHook, pfnHook, hmod);
  if (iHook != HK_INPUT && iHook != HK_MSGFILTER && iHook != HK_SENDMSG)
    return Fail(PMERR_INVALID_PARAMETERS);
  Queue *q = QueueOfHook(hmq);
  if (!q) return Fail(PMERR_INVALID_HMQ);
  if (!pfnHook) return Fail(PMERR_INVALID_PARAMETERS);
  q->hooks.emplace_back(iHook, pfnHook);
  return TRUE;
}

BOOL APIENTRY WinReleaseHook(HAB, HMQ hmq, LONG iHook, PFN pfnHook, HMODULE hmod) {
  if (hmq == NULLHANDLE) return SystemHook(proto::RELEASE_HOOK, iHook, pfnHook, hmod);
  Queue *q = QueueOfHook(hmq);
  if (!q) return Fail(PMERR_INVALID_HMQ);
  auto it = std::find(q->hooks.begin(), q->hooks.end(), std::make_pair(iHook, pfnHook));
  if (it == q->hooks.end()) return Fail(PMERR_INVALID_PARAMETERS);
  q->hooks.erase(it);
  return TRUE;
}

BOOL APIENTRY WinCallMsgFilter(HAB hab, PQMSG pqmsg, ULONG msgf) {
  Queue *q = CurQueue();
  if (!q || !pqmsg) return FALSE;
  auto hooks = q->hooks;
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (it->first == HK_MSGFILTER && As<PFNMSGFILTER>(it->second)(hab, pqmsg, msgf)) return TRUE;
  return FALSE;
}

LONG APIENTRY WinGetKeyState(HWND, LONG vkey) {
  Queue *q = CurQueue();
  if (!q || vkey < 0 || vkey > 255) return 0;
  uint8_t k = q->keys[vkey];
  return (k & 0x80 ? 0x8000 : 0) | (k & 1);
}

LONG APIENTRY WinGetPhysKeyState(HWND, LONG sc) {
  const Table *t = Tab();
  if (!t || sc < 0 || sc >= (LONG)sizeof t->hdr.physKeys) return 0;
  uint8_t k = t->hdr.physKeys[sc];
  return (k & 0x80 ? 0x8000 : 0) | (k & 1);
}

BOOL APIENTRY WinSetKeyboardStateTable(HWND, PBYTE table, BOOL fSet) {
  Queue *q = CurQueue();
  if (!q || !table) return FALSE;
  if (fSet)
    memcpy(q->keys, table, sizeof q->keys);
  else
    memcpy(table, q->keys, sizeof q->keys);
  return TRUE;
}

}  // extern "C"
