/*
 * dialog.cpp: the dialog manager. A dialog is a frame ("#1") made from a template, top-level
 * (or a child of the parent the program names), owned by the window the program names, in the
 * calling process and thread, with its controls as children of the frame. Its dialog procedure
 * sees the frame's messages first and leaves the rest to WinDefDlgProc, which falls back on the
 * frame's own processing. WinProcessDlg runs a modal loop that disables the owner's top-level
 * window until WinDismissDlg; templates are registered per (module, id) for WinLoadDlg.
 *
 * The keyboard (DialogKey, for the keys the controls leave to their owner, the dialog): Tab and
 * Backtab walk the tab stops, the arrows the items of the focus window's group (an auto radio
 * button reached so is clicked), Enter clicks the focused push button, else the default push
 * button, else the DID_OK button; Esc clicks the DID_CANCEL button or, without one, posts
 * WM_COMMAND DID_CANCEL; a character key (with Alt, or without Alt when the focus window did not
 * take it) looks for the item whose WM_MATCHMNEMONIC answers: a button is focused and clicked,
 * a text moves the focus to the next tab stop after it. A key it does not use goes on to the
 * dialog's owner, as every window's does.
 *
 * Not handled yet: presentation parameters in templates.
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
    HWND h =
        WinCreateWindow(parent, v.cls.c_str(), v.text.c_str(), it.flStyle, it.x, it.y, it.cx, it.cy,
                        hwndDlg, HWND_BOTTOM, it.id, const_cast<BYTE *>(v.ctlData), nullptr);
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
  for (HWND next;
       (next = WinQueryWindow(h, QW_NEXT)) && !StartsGroup(next) && !IsFrameControl(next);)
    h = next;
  return h;
}

// The next (or previous) tab stop among the dialog's children after `from`, wrapping around;
// from NULLHANDLE, the first (or last) one.
HWND NextTab(HWND hwndDlg, HWND from, bool forward) {
  std::vector<HWND> kids;
  for (HWND h = WinQueryWindow(hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
    kids.push_back(h);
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

// ---- The keyboard ----

ULONG DlgCode(HWND h) { return LONGFROMMR(WinSendMsg(h, WM_QUERYDLGCODE, MPVOID, MPVOID)); }

bool IsLive(HWND h) { return h && WinIsWindowVisible(h) && WinIsWindowEnabled(h); }

void Focus(HWND h) {
  if (h && WinQueryFocus(HWND_DESKTOP) != h) WinSetFocus(HWND_DESKTOP, h);
}

// The next (or previous) live item of the focus item's group that can take the focus (not a
// static), or NULLHANDLE.
HWND GroupStep(HWND hwndDlg, HWND item, bool forward) {
  HWND h = item;
  for (int guard = 0; guard < 4096; ++guard) {
    h = WinEnumDlgItem(hwndDlg, h, forward ? EDI_NEXTGROUPITEM : EDI_PREVGROUPITEM);
    if (!h || h == item) return NULLHANDLE;
    if (IsLive(h) && !IsFrameControl(h) && !(DlgCode(h) & DLGC_STATIC)) return h;
  }
  return NULLHANDLE;
}

// An enabled push button among the dialog's items: the default one (want 0) or the one with id.
HWND FindButton(HWND hwndDlg, USHORT id, bool isDefault) {
  for (HWND h = WinQueryWindow(hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
    if (IsFrameControl(h) || !IsLive(h)) continue;
    ULONG code = DlgCode(h);
    if (!(code & DLGC_PUSHBUTTON)) continue;
    if (isDefault ? (code & DLGC_DEFAULT) != 0 : WinQueryWindowUShort(h, QWS_ID) == id) return h;
  }
  return NULLHANDLE;
}

bool ClickButton(HWND h) {
  if (!h) return false;
  WinSendMsg(h, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
  return true;
}

// A mnemonic: the first item after the focus item (wrapping) whose text marks ch.
bool Mnemonic(HWND hwndDlg, HWND item, USHORT ch) {
  std::vector<HWND> kids;
  size_t at = 0;
  for (HWND h = WinQueryWindow(hwndDlg, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT)) {
    if (IsFrameControl(h)) continue;
    if (h == item) at = kids.size();
    kids.push_back(h);
  }
  for (size_t k = 1; k <= kids.size(); ++k) {
    HWND h = kids[(at + k) % kids.size()];
    if (!IsLive(h) || !LONGFROMMR(WinSendMsg(h, WM_MATCHMNEMONIC, MPFROMSHORT(ch), MPVOID)))
      continue;
    ULONG code = DlgCode(h);
    if (code & DLGC_STATIC) {
      Focus(NextTab(hwndDlg, h, true));
    } else if (code & DLGC_BUTTON) {
      if (!(WinQueryWindowULong(h, QWL_STYLE) & BS_NOPOINTERFOCUS)) Focus(h);
      ClickButton(h);
    } else {
      Focus(h);
    }
    return true;
  }
  return false;
}

// The keys the focus window left to the dialog. TRUE: processed.
MRESULT DialogKey(HWND hwndDlg, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  if (fs & KC_KEYUP) return MRFROMLONG(FALSE);
  USHORT ch = SHORT1FROMMP(mp2), vk = (fs & KC_VIRTUALKEY) ? SHORT2FROMMP(mp2) : 0;
  bool shift = fs & KC_SHIFT, ctrl = fs & KC_CTRL, alt = fs & KC_ALT;
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  HWND item = focus ? DirectChild(hwndDlg, focus) : NULLHANDLE;
  if (item && IsFrameControl(item)) item = NULLHANDLE;
  bool done = false;
  switch (ctrl || alt ? 0 : vk) {
    case VK_TAB:
    case VK_BACKTAB:
      Focus(NextTab(hwndDlg, item, vk == VK_TAB && !shift));
      done = true;
      break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (!item) break;
      HWND to = GroupStep(hwndDlg, item, vk == VK_RIGHT || vk == VK_DOWN);
      if (to) {
        Focus(to);
        if ((DlgCode(to) & DLGC_RADIOBUTTON) &&
            (WinQueryWindowULong(to, QWL_STYLE) & BS_PRIMARYSTYLES) == BS_AUTORADIOBUTTON)
          ClickButton(to);
      }
      done = true;
      break;
    }
    case VK_NEWLINE:
    case VK_ENTER: {
      HWND b = item && (DlgCode(item) & DLGC_PUSHBUTTON) && IsLive(item) ? item : NULLHANDLE;
      if (!b) b = FindButton(hwndDlg, 0, true);
      if (!b) b = FindButton(hwndDlg, DID_OK, false);
      done = ClickButton(b);
      break;
    }
    case VK_ESC:
      if (!ClickButton(FindButton(hwndDlg, DID_CANCEL, false)))
        WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      done = true;
      break;
  }
  if (!done && !ctrl && (fs & KC_CHAR) && ch > ' ' && !(vk && vk != VK_SPACE))
    done = Mnemonic(hwndDlg, item, ch);
  return MRFROMLONG(done ? TRUE : FALSE);
}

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
  HWND hwndDlg =
      WinCreateWindow(hwndParent ? hwndParent : HWND_DESKTOP, WC_FRAME, root.text.c_str(),
                      fi.flStyle & ~WS_VISIBLE, fi.x, fi.y, fi.cx, fi.cy, hwndOwner, HWND_TOP,
                      fi.id, const_cast<BYTE *>(root.ctlData), nullptr);
  if (!hwndDlg) return NULLHANDLE;
  std::vector<HWND> made;
  if (!ctl::MakeDialog(hwndDlg, pfnDlgProc) ||
      !CreateItems(hwndDlg, hwndDlg, root.children, made)) {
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
  return WinCreateDlg(hwndParent, hwndOwner, pfnDlgProc,
                      reinterpret_cast<const DLGTEMPLATE *>(t.data()), pCreateParams);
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
    // The queue's message filter hooks see every message of the loop first.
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
    case WM_INITDLG: return MRFROMLONG(FALSE);  // the dialog manager sets the focus
    case WM_COMMAND:
      // A push button (or any command) ends the dialog with its id: DID_OK, DID_CANCEL, ...
      WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
      return MRFROMLONG(0);
    case WM_CLOSE:
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return MRFROMLONG(0);
    case WM_CONTROL: return MRFROMLONG(0);
    case WM_CHAR:
      // A key the dialog does not use goes on as the frame's do: to its owner (a notebook page
      // window's keys reach the notebook so).
      if (MRESULT r = DialogKey(hwndDlg, mp1, mp2); LONGFROMMR(r)) return r;
      break;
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
  std::snprintf(
      text, sizeof text, "%d",
      fSigned ? static_cast<int>(static_cast<SHORT>(usValue)) : static_cast<int>(usValue));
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
    case EDI_LASTTABITEM: return NextTab(hwndDlg, NULLHANDLE, false);
    case EDI_NEXTTABITEM: return NextTab(hwndDlg, item, true);
    case EDI_PREVTABITEM: return NextTab(hwndDlg, item, false);
  }
  if (!item) return NULLHANDLE;
  HWND start = GroupStart(item), end = GroupEnd(start);
  switch (code) {
    case EDI_FIRSTGROUPITEM: return start;
    case EDI_LASTGROUPITEM: return end;
    case EDI_NEXTGROUPITEM: return item == end ? start : WinQueryWindow(item, QW_NEXT);
    case EDI_PREVGROUPITEM: return item == start ? end : WinQueryWindow(item, QW_PREV);
  }
  return NULLHANDLE;
}

}  // extern "C"
