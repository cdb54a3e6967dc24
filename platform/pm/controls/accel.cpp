/*
 * accel.cpp: accelerator tables. A table is an object of the program that makes it
 * (WinCreateAccelTable from a block, WinLoadAccelTable from the table registered under
 * (module, id) with PlatRegisterAccelTable); its handle means nothing in another program. A
 * frame holds one (WinSetAccelTable, FCF_ACCELTABLE) and answers WM_QUERYACCELTABLE with it.
 * ctl::TranslateAccel is the translation of one key message through a table: WinGetMsg (and
 * WinPeekMsg with PM_REMOVE) hands each key press to the focus window as WM_TRANSLATEACCEL,
 * which travels up to the frames; a frame tries its own table and, if it is top-level, the
 * system table (ctl::TranslateSystemAccel: Alt+F4 closes, Alt+F5 restores, Alt+F7 moves, Alt+F8
 * sizes, Alt+F9 minimizes, Alt+F10 maximizes, F10 and a lone Alt the menu bar, Alt+Space and Shift+Esc the
 * system menu, Alt+Esc the next frame, Ctrl+Esc the window list).
 */
#include <cstring>
#include <iterator>
#include <span>
#include <map>
#include <mutex>
#include <vector>

#include "ctlpriv.h"

namespace {

std::mutex g_lock;
std::map<HACCEL, std::vector<ACCEL>> g_tables;
std::map<std::pair<HMODULE, ULONG>, std::vector<ACCEL>> g_registered;
HACCEL g_next = 0x100;

constexpr USHORT kMaxEntries = 4096;

bool ReadTable(const ACCELTABLE *p, std::vector<ACCEL> &out) {
  if (!p || p->cAccel > kMaxEntries) return false;
  out.assign(p->aaccel, p->aaccel + p->cAccel);
  return true;
}

HACCEL Make(std::vector<ACCEL> entries) {
  std::lock_guard lock(g_lock);
  HACCEL h = g_next++;
  g_tables[h] = std::move(entries);
  return h;
}

USHORT Upper(USHORT c) { return (c >= 'a' && c <= 'z') ? static_cast<USHORT>(c - 'a' + 'A') : c; }

}  // namespace

std::vector<BYTE> pm::BuildAccelTable(const std::vector<ACCEL> &entries) {
  size_t n = entries.size();
  std::vector<BYTE> out(offsetof(ACCELTABLE, aaccel) + std::max<size_t>(n, 1) * sizeof(ACCEL), 0);
  ACCELTABLE t{};
  t.cAccel = static_cast<USHORT>(n);
  t.codepage = 850;
  std::memcpy(out.data(), &t, offsetof(ACCELTABLE, aaccel));
  if (n) std::memcpy(out.data() + offsetof(ACCELTABLE, aaccel), entries.data(), n * sizeof(ACCEL));
  return out;
}

namespace {

const ACCEL kSystemTable[] = {
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F4, SC_CLOSE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F5, SC_RESTORE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F7, SC_MOVE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F8, SC_SIZE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F9, SC_MINIMIZE},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_F10, SC_MAXIMIZE},
    {AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F10, SC_APPMENU},
    {AF_VIRTUALKEY | AF_LONEKEY | AF_SYSCOMMAND, VK_ALT, SC_APPMENU},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_SPACE, SC_SYSMENU},
    {AF_VIRTUALKEY | AF_SHIFT | AF_SYSCOMMAND, VK_ESC, SC_SYSMENU},
    {AF_VIRTUALKEY | AF_ALT | AF_SYSCOMMAND, VK_ESC, SC_NEXTFRAME},
    {AF_VIRTUALKEY | AF_CONTROL | AF_SYSCOMMAND, VK_ESC, SC_TASKMANAGER},
};

// The first entry of the table that the key message matches rewrites it as its command.
bool Match(const ACCEL *table, size_t n, HWND hwndTo, QMSG &qmsg) {
  if (qmsg.msg != WM_CHAR) return false;
  USHORT fs = SHORT1FROMMP(qmsg.mp1);
  // Key presses, and the release of a key pressed alone (AF_LONEKEY entries).
  bool lone = (fs & KC_KEYUP) != 0;
  if (lone && !(fs & KC_LONEKEY)) return false;
  USHORT ch = SHORT1FROMMP(qmsg.mp2), vk = SHORT2FROMMP(qmsg.mp2);
  USHORT scan = static_cast<USHORT>((LONGFROMMP(qmsg.mp1) >> 24) & 0xFF);
  USHORT shifts = fs & (KC_SHIFT | KC_CTRL | KC_ALT);
  for (const ACCEL &a : std::span<const ACCEL>(table, n)) {
    if (((a.fs & AF_LONEKEY) != 0) != lone) continue;
    USHORT want =
        static_cast<USHORT>(((a.fs & AF_SHIFT) ? KC_SHIFT : 0) |
                            ((a.fs & AF_CONTROL) ? KC_CTRL : 0) | ((a.fs & AF_ALT) ? KC_ALT : 0));
    bool hit;
    if (a.fs & AF_VIRTUALKEY)
      hit = (fs & KC_VIRTUALKEY) && vk == a.key;
    else if (a.fs & AF_SCANCODE)
      hit = (fs & KC_SCANCODE) && scan == a.key;
    else
      hit = (fs & KC_CHAR || ch) && Upper(ch) == Upper(a.key);
    if (!hit) continue;
    // A character key with Shift gives another character; Shift is then not asked for.
    USHORT have = (!(a.fs & (AF_VIRTUALKEY | AF_SCANCODE)) && !(a.fs & AF_SHIFT))
                      ? (shifts & ~KC_SHIFT)
                      : shifts;
    if (have != want && !lone) continue;  // a lone modifier's release names itself
    qmsg.hwnd = hwndTo;
    qmsg.msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
    qmsg.mp1 = MPFROMSHORT(a.cmd);
    qmsg.mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
    return true;
  }
  return false;
}

}  // namespace

bool ctl::TranslateAccel(HACCEL haccel, HWND hwndTo, QMSG &qmsg) {
  std::vector<ACCEL> entries;
  {
    std::lock_guard lock(g_lock);
    auto it = g_tables.find(haccel);
    if (it == g_tables.end()) return false;
    entries = it->second;  // the lock is not held while the caller runs the command
  }
  return Match(entries.data(), entries.size(), hwndTo, qmsg);
}

bool ctl::TranslateSystemAccel(HWND hwndTo, QMSG &qmsg) {
  return Match(kSystemTable, std::size(kSystemTable), hwndTo, qmsg);
}

extern "C" {

HACCEL WinCreateAccelTable(HAB, const ACCELTABLE *pAccelTable) {
  std::vector<ACCEL> e;
  return ReadTable(pAccelTable, e) ? Make(std::move(e)) : NULLHANDLE;
}

BOOL PlatRegisterAccelTable(HMODULE hmod, ULONG id, const ACCELTABLE *pat) {
  std::vector<ACCEL> e;
  if (!ReadTable(pat, e)) return FALSE;
  std::lock_guard lock(g_lock);
  g_registered[{hmod, id}] = std::move(e);
  return TRUE;
}

HACCEL WinLoadAccelTable(HAB, HMODULE hmod, ULONG id) {
  std::vector<ACCEL> e;
  {
    std::lock_guard lock(g_lock);
    auto it = g_registered.find({hmod, id});
    if (it == g_registered.end()) return NULLHANDLE;
    e = it->second;
  }
  return Make(std::move(e));
}

BOOL WinDestroyAccelTable(HACCEL haccel) {
  std::lock_guard lock(g_lock);
  return g_tables.erase(haccel) ? TRUE : FALSE;
}

ULONG WinCopyAccelTable(HACCEL haccel, PACCELTABLE pAccelTable, ULONG cbCopyMax) {
  std::vector<BYTE> block;
  {
    std::lock_guard lock(g_lock);
    auto it = g_tables.find(haccel);
    if (it == g_tables.end()) return 0;
    block = pm::BuildAccelTable(it->second);
  }
  ULONG whole = static_cast<ULONG>(offsetof(ACCELTABLE, aaccel) +
                                   (block.size() - offsetof(ACCELTABLE, aaccel)));
  if (pAccelTable && cbCopyMax)
    std::memcpy(pAccelTable, block.data(), std::min<size_t>(cbCopyMax, block.size()));
  return whole;
}

BOOL WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame) {
  if (!ctl::IsClass(hwndFrame, WC_FRAME) || !ctl::IsOwnWindow(hwndFrame)) return FALSE;
  return LONGFROMMR(WinSendMsg(hwndFrame, WM_SETACCELTABLE, MPFROMLONG(haccel), MPVOID)) ? TRUE
                                                                                         : FALSE;
}

HACCEL WinQueryAccelTable(HAB, HWND hwndFrame) {
  if (!ctl::IsClass(hwndFrame, WC_FRAME) || !ctl::IsOwnWindow(hwndFrame)) return NULLHANDLE;
  return static_cast<HACCEL>(LONGFROMMR(WinSendMsg(hwndFrame, WM_QUERYACCELTABLE, MPVOID, MPVOID)));
}

}  // extern "C"
