/*
 * dialog.cpp: the dialog manager. A dialog is a frame ("#1") made from a template, top-level
 * (or a child of the parent the program names), owned by the window the program names, in the
 * calling process and thread, with its controls as children of the frame. Its dialog procedure
 * sees the frame's messages first and leaves the rest to WinDefDlgProc, which falls back on the
 * frame's own processing. WinProcessDlg runs a modal loop that disables the owner's top-level
 * window until WinDismissDlg; templates are registered per (module, id) for WinLoadDlg.
 *
 * Not handled yet: the dialog manager's keyboard (Tab and the arrows between tab stops and
 * group items, Enter for the default push button, Esc for DID_CANCEL, mnemonics). It belongs in
 * DialogKey below, which WinDefDlgProc calls for WM_CHAR once keyboard input exists;
 * WinEnumDlgItem already gives the order it walks. Presentation parameters in templates.
 */
#include "ctlpriv.h"
#include "dlgtemplate.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace ctl {

// A running WinProcessDlg: ended by WinDismissDlg or by the destruction of the dialog.
struct DlgLoop {
  bool done = false;
  ULONG result = DID_ERROR;
};

void DialogDestroyed(DlgState &dlg) {
  if (dlg.loop) {
    dlg.loop->done = true;
    if (dlg.dismissed) dlg.loop->result = dlg.result;
    dlg.loop = nullptr;
    // The destruction may come in a message sent from elsewhere, which WinGetMsg handles
    // without returning: a posted message wakes the loop. This is the dialog's own thread.
    WinPostMsg(NULLHANDLE, WM_NULL, MPVOID, MPVOID);
  }
}

}  // namespace ctl

namespace {

// ---- Templates registered for WinLoadDlg ----

std::mutex g_templatesLock;
std::map<std::pair<HMODULE, ULONG>, std::vector<BYTE>> g_templates;

bool FindTemplate(HMODULE hmod, ULONG id, std::vector<BYTE> &out) {
  std::lock_guard lock(g_templatesLock);
  auto it = g_templates.find({hmod, id});
  if (it == g_templates.end()) return false;
  out = it->second;
  return true;
}

// ---- Creating the windows ----

// Creates the controls below `parent` in template order: each is placed at the bottom of its
// siblings, so enumeration lists them first to last, which is the order groups and tab stops
// follow. Every control is owned by the dialog, which receives their notifications.
bool CreateItems(HWND hwndDlg, HWND parent, const std::vector<ctl::DlgItemView> &items,
                 std::vector<HWND> &made) {
  for (const auto &v : items) {
    const DLGTITEM &it = v.item;
    HWND h = WinCreateWindow(parent, v.cls.c_str(), v.text.c_str(), it.flStyle, it.x, it.y, it.cx,
                             it.cy, hwndDlg, HWND_BOTTOM, it.id,
                             const_cast<BYTE *>(v.ctlData), nullptr);
    if (!h) return false;
    made.push_back(h);
    if (!CreateItems(hwndDlg, h, v.children, made)) return false;
  }
  return true;
}

// The window that gets the focus first: the template's choice, else the first tab stop.
HWND FirstFocus(HWND hwndDlg, const DLGTEMPLATE *pdlgt, const std::vector<HWND> &made) {
  USHORT i = pdlgt->iItemFocus;
  if (i != DLGT_NOFOCUS && i >= 1 && static_cast<size_t>(i) <= made.size()) return made[i - 1];
  return WinEnumDlgItem(hwndDlg, NULLHANDLE, EDI_FIRSTTABITEM);
}

void ShowAndFocus(HWND hwndDlg, HWND focus) {
  WinSetWindowPos(hwndDlg, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  if (focus) WinSetFocus(HWND_DESKTOP, focus);
}

// ---- Dialog items by relation (WinEnumDlgItem) ----

// The child of hwndDlg that hwnd is in (hwnd itself for direct children), or NULLHANDLE.
HWND DirectChild(HWND hwndDlg, HWND hwnd) {
  for (HWND h = hwnd; h; h = WinQueryWindow(h, QW_PARENT)) {
    HWND p = WinQueryWindow(h, QW_PARENT);
    if (p == hwndDlg) return h;
  }
  return NULLHANDLE;
}

bool IsTabStop(HWND h) {
  ULONG s = WinQueryWindowULong(h, QWL_STYLE);
  return (s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// The frame's own controls (title bar, system menu, ...) belong to no group of the dialog.
bool IsFrameControl(HWND h) {
  USHORT id = WinQueryWindowUShort(h, QWS_ID);
  return id >= FID_SYSMENU && id <= FID_CLIENT;
}

bool StartsGroup(HWND h) { return (WinQueryWindowULong(h, QWL_STYLE) & WS_GROUP) != 0; }

// A group runs from a window with WS_GROUP (or the first control) to the window before the
// next one with WS_GROUP (or the last control).
HWND GroupStart(HWND hwnd) {
  HWND h = hwnd;
  for (HWND prev; !StartsGroup(h) && (prev = WinQueryWindow(h, QW_PREV)) && !IsFrameControl(prev);)
    h = prev;
  return h;
}

HWND GroupEnd(HWND start) {
  HWND h = start;
  for (HWND next; (next = WinQueryWindow(h, QW_NEXT)) && !StartsGroup(next) && !IsFrameControl(next);)
    h = next;
  return h;
}

// The next (or previous) tab stop among the dialog's children after `from`, wrapping around;
// from NULLHANDLE, the first (or last) one.
HWND NextTab(HWND hwndDlg, HWND from, bool forward) {
  std::vector<HWND> kids;
  for (HWND h = WinQueryWindow(hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) kids.push_back(h);
  size_t n = kids.size();
  if (n == 0) return NULLHANDLE;
  size_t at = forward ? n - 1 : 0;  // so that the first step lands on the first (last) child
  for (size_t i = 0; i < n; ++i)
    if (kids[i] == from) at = i;
  for (size_t k = 1; k <= n; ++k) {
    HWND h = kids[forward ? (at + k) % n : (at + n - k) % n];
    if (IsTabStop(h)) return h;
  }
  return NULLHANDLE;
}

// The dialog manager's keyboard: not there yet (see the top of the file). FALSE: not processed.
MRESULT DialogKey(HWND, MPARAM, MPARAM) { return MRFROMLONG(FALSE); }

}  // namespace

extern "C" {

BOOL PlatRegisterDlgTemplate(HMODULE hmod, ULONG idDlg, const DLGTEMPLATE *pdlgt) {
  ctl::DlgItemView root;
  if (!ctl::ReadDlgTemplate(pdlgt, root)) return FALSE;
  auto *p = reinterpret_cast<const BYTE *>(pdlgt);
  std::lock_guard lock(g_templatesLock);
  g_templates[{hmod, idDlg}].assign(p, p + pdlgt->cbTemplate);
  return TRUE;
}

HWND WinCreateDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const DLGTEMPLATE *pdlgt,
                  PVOID pCreateParams) {
  ctl::DlgItemView root;
  if (!ctl::ReadDlgTemplate(pdlgt, root) || root.cls != WC_FRAME) return NULLHANDLE;
  const DLGTITEM &fi = root.item;
  // The frame is made hidden; it is shown (if the template says so) once it is complete.
  HWND hwndDlg = WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, root.text.c_str(),
                                 fi.flStyle & ~WS_VISIBLE, fi.x, fi.y, fi.cx, fi.cy, hwndOwner,
                                 HWND_TOP, fi.id, const_cast<BYTE *>(root.ctlData), nullptr);
  if (!hwndDlg) return NULLHANDLE;
  std::vector<HWND> made;
  if (!ctl::MakeDialog(hwndDlg, pfnDlgProc) || !CreateItems(hwndDlg, hwndDlg, root.children, made)) {
    WinDestroyWindow(hwndDlg);
    return NULLHANDLE;
  }
  HWND focus = FirstFocus(hwndDlg, pdlgt, made);
  MRESULT setOwnFocus = WinSendMsg(hwndDlg, WM_INITDLG, MPFROMHWND(focus), MPFROMP(pCreateParams));
  if (!WinIsWindow(NULLHANDLE, hwndDlg)) return NULLHANDLE;  // the procedure destroyed it
  if (fi.flStyle & WS_VISIBLE) ShowAndFocus(hwndDlg, LONGFROMMR(setOwnFocus) ? NULLHANDLE : focus);
  return hwndDlg;
}

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
  std::vector<BYTE> t;
  if (!FindTemplate(hmod, idDlg, t)) return NULLHANDLE;
  return WinCreateDlg(hwndParent, hwndOwner, pfnDlgProc, reinterpret_cast<const DLGTEMPLATE *>(t.data()),
                      pCreateParams);
}

ULONG WinProcessDlg(HWND hwndDlg) {
  ctl::DlgState *dlg = ctl::DialogOf(hwndDlg);
  if (!dlg || dlg->loop) return DID_ERROR;
  if (dlg->dismissed) return dlg->result;

  // Modal: the owner's top-level window takes no input while the dialog runs.
  HWND owner = WinQueryWindow(hwndDlg, QW_OWNER);
  HWND ownerTop = owner ? ctl::TopLevelOf(owner) : NULLHANDLE;
  if (ownerTop == hwndDlg) ownerTop = NULLHANDLE;
  bool disabled = ownerTop && WinIsWindowEnabled(ownerTop) && WinEnableWindow(ownerTop, FALSE);

  ctl::DlgLoop loop;
  dlg->loop = &loop;
  if (!(WinQueryWindowULong(hwndDlg, QWL_STYLE) & WS_VISIBLE))
    ShowAndFocus(hwndDlg, WinEnumDlgItem(hwndDlg, NULLHANDLE, EDI_FIRSTTABITEM));

  QMSG qmsg;
  while (!loop.done) {
    if (!WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
      // WM_QUIT: the program is ending. Leave it in the queue for the main loop.
      WinPostMsg(NULLHANDLE, WM_QUIT, qmsg.mp1, qmsg.mp2);
      break;
    }
    // The queue's message filter hooks see every message of the loop first. (The keyboard
    // behaviour of the dialog manager, Tab, Enter, mnemonics, plugs in here before dispatch.)
    if (WinCallMsgFilter(NULLHANDLE, &qmsg, MSGF_DIALOGBOX)) continue;
    WinDispatchMsg(NULLHANDLE, &qmsg);
  }
  if (!loop.done) {
    // Left by WM_QUIT: the dialog no longer runs.
    if ((dlg = ctl::DialogOf(hwndDlg))) dlg->loop = nullptr;
  }

  if (disabled && WinIsWindow(NULLHANDLE, ownerTop)) {
    WinEnableWindow(ownerTop, TRUE);
    WinSetActiveWindow(HWND_DESKTOP, ownerTop);
  }
  return loop.result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  ctl::DlgState *dlg = ctl::DialogOf(hwndDlg);
  if (!dlg) return FALSE;
  dlg->dismissed = true;
  dlg->result = usResult;
  if (dlg->loop) {
    dlg->loop->done = true;
    dlg->loop->result = usResult;
    dlg->loop = nullptr;
    WinPostMsg(hwndDlg, WM_NULL, MPVOID, MPVOID);  // wakes the loop, as above
  }
  WinShowWindow(hwndDlg, FALSE);
  return TRUE;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
  std::vector<BYTE> t;
  if (!FindTemplate(hmod, idDlg, t)) return DID_ERROR;
  // Created hidden: WinProcessDlg shows it once the owner is disabled, so that the dialog is
  // never seen with its owner still taking input.
  auto *pdlgt = reinterpret_cast<DLGTEMPLATE *>(t.data());
  reinterpret_cast<DLGTITEM *>(t.data() + pdlgt->offadlgti)->flStyle &= ~WS_VISIBLE;
  HWND hwnd = WinCreateDlg(hwndParent, hwndOwner, pfnDlgProc, pdlgt, pCreateParams);
  if (!hwnd) return DID_ERROR;
  ULONG result = WinProcessDlg(hwnd);
  if (WinIsWindow(NULLHANDLE, hwnd)) WinDestroyWindow(hwnd);
  return result;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      return MRFROMLONG(FALSE);  // the dialog manager sets the focus
    case WM_COMMAND:
      // A push button (or any command) ends the dialog with its id: DID_OK, DID_CANCEL, ...
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return MRFROMLONG(0);
    case WM_CLOSE:
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return MRFROMLONG(0);
    case WM_CONTROL:
      return MRFROMLONG(0);
    case WM_CHAR:
      return DialogKey(hwndDlg, mp1, mp2);
  }
  return ctl::FrameDefault(hwndDlg, msg, mp1, mp2);
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PCHAR pchBuffer) {
  HWND h = WinWindowFromID(hwndDlg, idItem);
  if (!h) {
    if (pchBuffer && cchBufferMax > 0) pchBuffer[0] = '\0';
    return 0;
  }
  LONG n = WinQueryWindowText(h, cchBufferMax, pchBuffer);
  return n > 0 ? static_cast<ULONG>(n) : 0;
}

LONG WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem) {
  HWND h = WinWindowFromID(hwndDlg, idItem);
  return h ? WinQueryWindowTextLength(h) : 0;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND h = WinWindowFromID(hwndDlg, idItem);
  return h ? WinSetWindowText(h, pszText) : FALSE;
}

BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned) {
  char text[32];
  if (!pResult || WinQueryDlgItemText(hwndDlg, idItem, sizeof text, text) == 0) return FALSE;
  char *end = nullptr;
  long v = std::strtol(text, &end, 10);
  while (end && *end == ' ') ++end;
  if (end == text || (end && *end) || (fSigned ? (v < -32768 || v > 32767) : (v < 0 || v > 65535)))
    return FALSE;
  *pResult = static_cast<SHORT>(v);
  return TRUE;
}

BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", fSigned ? static_cast<int>(static_cast<SHORT>(usValue))
                                                 : static_cast<int>(usValue));
  return WinSetDlgItemText(hwndDlg, idItem, text);
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND h = WinWindowFromID(hwndDlg, idItem);
  return h ? WinSendMsg(h, msg, mp1, mp2) : MRFROMLONG(0);
}

HWND WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code) {
  HWND item = hwnd ? DirectChild(hwndDlg, hwnd) : NULLHANDLE;
  switch (code) {
    case EDI_FIRSTTABITEM: return NextTab(hwndDlg, NULLHANDLE, true);
    case EDI_LASTTABITEM:  return NextTab(hwndDlg, NULLHANDLE, false);
    case EDI_NEXTTABITEM:  return NextTab(hwndDlg, item, true);
    case EDI_PREVTABITEM:  return NextTab(hwndDlg, item, false);
  }
  if (!item) return NULLHANDLE;
  HWND start = GroupStart(item), end = GroupEnd(start);
  switch (code) {
    case EDI_FIRSTGROUPITEM: return start;
    case EDI_LASTGROUPITEM:  return end;
    case EDI_NEXTGROUPITEM:  return item == end ? start : WinQueryWindow(item, QW_NEXT);
    case EDI_PREVGROUPITEM:  return item == start ? end : WinQueryWindow(item, QW_PREV);
  }
  return NULLHANDLE;
}

}  // extern "C"
